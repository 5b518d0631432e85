// Placeholder: filled in with its family.
#include "oer.h"
