# Shared by the scripts: install what is missing, configure and build.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Packages needed to build the tool and run its tests (qt6-l10n-tools: lrelease and lupdate for
# the translations; poppler-utils: the settings sheet's text; qt6-base-private-dev: the
# accessibility test makes Qt's accessibility active; libfontconfig-dev: fonts hinted as
# configured, whose test also uses fonts-dejavu-core), and the benchmarks (the start-up
# one talks to Xvfb through libxcb, under a D-Bus session bus of its own; the history one runs
# jq beside the tool; qt6-translations-l10n: Qt's own buttons and dialogs in Chinese; orca and
# xdotool: what the screen reader says of the window, key by key).
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-private-dev qt6-serialport-dev
                qt6-l10n-tools libbenchmark-dev fonts-wqy-microhei poppler-utils libxcb1-dev xvfb
                dbus-daemon libfontconfig-dev fonts-dejavu-core jq qt6-translations-l10n orca xdotool)

# Packages needed to make the Debian package (cpack's dependency list, dpkg-shlibdeps) and to
# check it and the installed copy.
PACKAGE_PACKAGES=(dpkg-dev file desktop-file-utils appstream groff-base bash-completion lintian)

# Packages of the names check (clang-tidy, and clang for its precompiled headers) and of the fuzz
# targets (clang with libFuzzer).
NAMING_PACKAGES=(clang-tidy clang jq)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# ensure_packages PKG...: installs the packages that are not installed yet.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}" >&2
        export DEBIAN_FRONTEND=noninteractive
        as_root apt-get update -q >&2
        as_root apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
    fi
}

# build DIR [cmake options...]: configures when new or when the options changed, then builds
# incrementally. Warnings are errors here, for developers and CI (a user's own build only warns);
# the build type is Release unless an option names another.
build() {
    local dir="$1"
    shift
    local options=(-DEBIKESET_WERROR=ON "$@")
    if [[ " $* " != *" -DCMAKE_BUILD_TYPE="* ]]; then
        options+=(-DCMAKE_BUILD_TYPE=Release)
    fi
    if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$dir/.configured-with" 2>/dev/null)" != "${options[*]}" ]; then
        cmake -S "$ROOT" -B "$dir" -G Ninja "${options[@]}" >&2
        echo "${options[*]}" > "$dir/.configured-with"
    fi
    cmake --build "$dir" -j"$(nproc)" >&2
}
