#!/bin/sh
# with-display-tools.sh FIXTURES_DIR COMMAND [ARGS...]
# Runs COMMAND in a private mount namespace in which /usr/bin also holds the
# recording stand-ins of FIXTURES_DIR/tools (the window-manager chooser, the
# log-out and panel restart commands) and /etc also holds the files of
# FIXTURES_DIR/etc (overlays on the real folders); DISPLAY_TOOLS_LOG names
# the file the stand-ins write. Exits 77 (skipped) where no mount namespace
# can be made.
set -u
if [ -z "${DISPLAY_TOOLS_NAMESPACE:-}" ]; then
    if [ "$(id -u)" = 0 ]; then
        unshare_cmd="unshare --mount --propagation private"
    else
        unshare_cmd="unshare --map-root-user --mount --propagation private"
    fi
    if ! $unshare_cmd true 2>/dev/null; then
        echo "no private mount namespace here" >&2
        exit 77
    fi
    DISPLAY_TOOLS_NAMESPACE=1 exec $unshare_cmd "$0" "$@"
fi

fixtures=$1
shift
tmp=$(mktemp -d) || exit 1
mkdir "$tmp/bin" "$tmp/bin-work" "$tmp/etc" "$tmp/etc-work"
cp "$fixtures"/tools/* "$tmp/bin/"
cp "$fixtures"/etc/* "$tmp/etc/"
if ! mount -t overlay overlay -o "lowerdir=/usr/bin,upperdir=$tmp/bin,workdir=$tmp/bin-work" /usr/bin ||
   ! mount -t overlay overlay -o "lowerdir=/etc,upperdir=$tmp/etc,workdir=$tmp/etc-work" /etc; then
    echo "cannot lay the stand-ins over /usr/bin and /etc" >&2
    umount /usr/bin 2>/dev/null
    rm -rf "$tmp"
    exit 77
fi
unset DISPLAY_TOOLS_NAMESPACE
DISPLAY_TOOLS_LOG=$tmp/tools.log "$@"
status=$?
umount /etc
umount /usr/bin
rm -rf "$tmp"
exit $status
