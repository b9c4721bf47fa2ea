#!/bin/sh
# The module's only dynamic symbol of its own is CreateInterface.
set -eu
symbols=$(nm -D --defined-only "$1" | awk '{print $NF}' | sort -u)
echo "exported: $symbols"
[ "$symbols" = "CreateInterface" ]
