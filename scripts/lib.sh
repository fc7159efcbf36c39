# What the scripts share; sourced, never run. Sets `root` to the repository's root.
#
#   install_missing PACKAGE...   installs the Debian packages not yet installed (sudo when not
#                                root); does nothing when all are there
#   start_virtual_display [WxH]  starts Xvfb on a free display, exports DISPLAY and sets
#                                virtual_display_pid (the caller stops it)
#   project_version              the version in CMakeLists.txt's project(), the one version
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  local sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
}

start_virtual_display() {
  local size="${1:-1280x1024}" number
  number="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number" 2>/dev/null &
  virtual_display_pid=$!
  for _ in $(seq 100); do [[ -s "$number" ]] && break; sleep 0.1; done
  if [[ ! -s "$number" ]]; then
    rm -f "$number"
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(cat "$number")"
  rm -f "$number"
}

project_version() {
  sed -n 's/^project(Lotuswheel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt"
}
