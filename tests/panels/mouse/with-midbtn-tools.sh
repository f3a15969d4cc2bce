#!/bin/sh
# with-midbtn-tools.sh TOOLS_DIR COMMAND [ARGS...]
# Runs COMMAND in a private mount namespace in which /usr/bin also holds the
# middle-button speed tools of TOOLS_DIR (an overlay on the real /usr/bin);
# MIDBTN_LOG names the file the set tool writes. Exits 77 (skipped) where no
# mount namespace can be made.
set -u
if [ -z "${MIDBTN_NAMESPACE:-}" ]; then
    if [ "$(id -u)" = 0 ]; then
        unshare_cmd="unshare --mount --propagation private"
    else
        unshare_cmd="unshare --map-root-user --mount --propagation private"
    fi
    if ! $unshare_cmd true 2>/dev/null; then
        echo "no private mount namespace here" >&2
        exit 77
    fi
    MIDBTN_NAMESPACE=1 exec $unshare_cmd "$0" "$@"
fi

tools=$1
shift
tmp=$(mktemp -d) || exit 1
mkdir "$tmp/upper" "$tmp/work"
cp "$tools/mouse-midbtn-speed-get" "$tools/mouse-midbtn-speed-set" "$tmp/upper/"
if ! mount -t overlay overlay \
        -o "lowerdir=/usr/bin,upperdir=$tmp/upper,workdir=$tmp/work" /usr/bin; then
    echo "cannot lay the tools over /usr/bin" >&2
    rm -rf "$tmp"
    exit 77
fi
unset MIDBTN_NAMESPACE
MIDBTN_LOG=$tmp/set.log "$@"
status=$?
umount /usr/bin
rm -rf "$tmp"
exit $status
