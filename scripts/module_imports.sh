#!/usr/bin/env bash
# The built module takes from its host only the host interface: every symbol it imports, apart
# from those of the libraries it is linked with (the C and C++ runtime, and the sanitizers' in
# such a build), is declared in host/ or platform/.
# Usage: scripts/module_imports.sh path/to/Tarvelin.arx
set -euo pipefail
cd "$(dirname "$0")/.."
module=${1:?usage: scripts/module_imports.sh Tarvelin.arx}

# Every identifier the interface's headers declare.
declared=$(cat host/*.h platform/*.h | grep -oE '[A-Za-z_][A-Za-z0-9_]*' | sort -u)

# What the module's own libraries give.
runtime=$(ldd "$module" | awk '/=> \// {print $3}' | xargs -r nm -D --defined-only | awk '{print $NF}' |
  sed 's/@.*//' | sort -u)

status=0
# Undefined, strongly bound, unversioned: what the host must give.
while read -r symbol; do
  grep -qxF "$symbol" <<<"$runtime" && continue
  name=$(c++filt "$symbol")
  # "typeinfo for CDialog", "CDialog::DoModal()", "DDX_Check(CDataExchange*, int, int&)": each
  # name before the argument list must be the interface's.
  name=${name#typeinfo for }
  name=${name#vtable for }
  name=${name%%(*}
  IFS=':' read -ra parts <<<"${name//::/:}"
  for part in "${parts[@]}"; do
    part=${part#"~"} # a destructor is its class's
    [[ -z $part ]] && continue
    if ! grep -qxF "$part" <<<"$declared"; then
      echo "module_imports: $module imports $symbol ($part is not of the host interface)" >&2
      status=1
    fi
  done
done < <(nm -D --undefined-only "$module" | awk '$1 == "U" && $2 !~ /@/ {print $2}')

exit $status
