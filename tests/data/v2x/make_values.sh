#!/bin/bash
# Regenerates values.asn, values.tab and values.check and DISAGREEMENTS.md from V2xMessages.asn, with the
# peers' checks (apt-get install asn1c erlang-base erlang-asn1). The build never runs it.
set -euo pipefail
for tool in python3 asn1c cc erl erlc escript; do
  command -v "$tool" >/dev/null || { echo "make_values.sh: $tool not found" >&2; exit 1; }
done
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 "$here/make_values.py" "$scratch" "$@"
