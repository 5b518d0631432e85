#!/bin/bash
# Regenerates values.tab and DISAGREEMENTS.md from the modules of this directory with the peers
# (apt-get install asn1c erlang-base erlang-asn1). The build never runs it.
set -euo pipefail
for tool in python3 asn1c cc erl erlc escript; do
  command -v "$tool" >/dev/null || { echo "make_vectors.sh: $tool not found" >&2; exit 1; }
done
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 "$here/make_vectors.py" "$scratch" "$@"
