#!/bin/bash
# Regenerates vectors.vec and single.vec from types.asn and values.txt with the two
# peers (apt-get install asn1c erlang-base erlang-asn1). Nothing else reads the peers:
# the build and the tests use the committed vectors only.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 "$here/gen_vectors.py" "$scratch"
cp "$scratch/disagreements.txt" "$here/disagreements.log"
