# What the check scripts of the ostrel tool (mailbox.sh, output.sh) share;
# sourced by them with their arguments, TOOL SOURCE_ROOT WORK_DIR CHECK:
# each check runs in a fresh WORK_DIR.

tool=$1
root=$2
work=$3
check=$4
data=$root/tests/tools/data

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
export TZ=UTC LC_ALL=C.UTF-8

fail() {
    echo "FAIL: $*"
    exit 1
}

# The tool's standard output, standard error and exit status in out, err and status.
run() {
    status=0
    "$@" > out 2> err || status=$?
}

expect_status() {
    [ "$status" = "$1" ] || fail "exit status $status, expected $1; standard error: $(head -c 500 err)"
}

# Standard error is one line that starts with "ostrel: " and holds the given text.
expect_one_error_line() {
    [ "$(wc -l < err)" = 1 ] || fail "standard error is not one line: $(head -c 500 err)"
    grep -q "^ostrel: .*$1" err || fail "standard error does not say '$1': $(cat err)"
}

# The least address space (KiB) in which the tool starts at all, in steps of 8 MiB; 0 when none.
least_address_space() {
    local kib
    for kib in $(seq 16384 8192 1048576); do
        if (ulimit -v "$kib" && "$tool" --version > /dev/null 2>&1); then
            echo "$kib"
            return
        fi
    done
    echo 0
}
