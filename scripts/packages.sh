# Debian packages the build and the tests need (Mesa draws the 3D viewer in software where there is
# no graphics card, and under the virtual X server of the tests); sourced by scripts/test and
# scripts/run.
QUENBY_PACKAGES="build-essential cmake qt6-base-dev libqt6opengl6-dev libgl-dev libgl1-mesa-dri libgtest-dev libgmock-dev libbenchmark-dev \
libjpeg62-turbo-dev zlib1g-dev libx11-dev xvfb xauth clang-format python3 ccache locales"

# The tests run the program's formatters and readers under a German locale, whose month names,
# decimal comma and missing AM/PM must never reach a file or a text.
QUENBY_TEST_LOCALE="de_DE.UTF-8"

quenby_install_packages() {
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    missing=""
    for p in $QUENBY_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    if [ -n "$missing" ]; then
        echo "Installing:$missing"
        $sudo_cmd apt-get update
        DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y $missing
    fi
    quenby_make_test_locale
}

quenby_make_test_locale() {
    # "locale -a" spells it de_DE.utf8.
    locale -a 2>/dev/null | grep -qix "de_DE.utf-\{0,1\}8" && return 0
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    echo "Generating the locale $QUENBY_TEST_LOCALE"
    if grep -q "^# *$QUENBY_TEST_LOCALE UTF-8" /etc/locale.gen 2>/dev/null; then
        $sudo_cmd sed -i "s/^# *\($QUENBY_TEST_LOCALE UTF-8\)/\1/" /etc/locale.gen
    elif ! grep -q "^$QUENBY_TEST_LOCALE UTF-8" /etc/locale.gen 2>/dev/null; then
        echo "$QUENBY_TEST_LOCALE UTF-8" | $sudo_cmd tee -a /etc/locale.gen >/dev/null
    fi
    $sudo_cmd locale-gen
}
