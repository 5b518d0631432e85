// Placeholder: filled in with its family.
#include "uper.h"
