#!/usr/bin/env bash
# The sample game's shakes, in a real window (run through with-xvfb) from the start-up dialog on: the
# first picture comes in through its rule mask (a spiral that opens from the centre), then sways along
# its diagonal with the strips it uncovers black; after the first page the old photograph is shaken by
# a quake, whose uncovered strips hold what an earlier frame drew there, the photograph's plain ground,
# so that the whole screen shows the photograph moved. The game folder's copies of two scripts, found
# before the archive's, make the run short and the pictures easy to catch: the sample's start script
# with the wipe and the sway made long (8 s and 5 s) and going on to the memory after its first page,
# and the sample's memory script with the quake made long (5 s).
#
#   sample_transition_test.sh KESTREL GAME_FOLDER ASSET_FOLDER SASM START_SASM MEMORIES_SASM
set -u
kestrel=$1
. "$(dirname "$0")/../support/game_window.sh"
source_game=$2
assets=$3
sasm=$4
sample_game_setup

sed -e 's/^\( *Transition 40,\) 1500$/\1 8000/' -e 's/^\( *ScreenEffectSwitch 2, 0, 16,\) 1000$/\1 5000/' "$5" |
    awk '{ print } /^ *Message / { print "    JumpScript \"memories.s\""; exit }' >"$work/start.sasm"
[ "$(grep -cE '^ *(Transition 40, 8000|ScreenEffectSwitch 2, 0, 16, 5000)$' "$work/start.sasm")" = 2 ] ||
    fail "the sample's start script no longer opens with a 1.5 s wipe and a 1 s diagonal sway of 16 px"
sed -e 's/^\( *Quake 0,\) 1000$/\1 5000/' "$6" >"$work/memories.sasm"
grep -qE '^ *Quake 0, 5000$' "$work/memories.sasm" || fail "the sample's memory no longer opens with a 1 s quake"
mkdir -p script
for s in start memories; do
    "$sasm" -o "script/$s.s" "$work/$s.sasm" >>"$work/log" 2>&1 || fail "sasm failed on $s"
done

room="$assets/bmp/bg01.bmp"
photo="$assets/bmp/ev01a.bmp"
title="$assets/system/title_bg.bmp"
convert -size 1024x576 xc:black "$work/black.png"

start_to_title "$title"

# The room moved along the diagonal by offsets the sway passes slowly, near its two peaks; the
# photograph moved by each of the quake's four offsets, the strips it uncovers rolled in from the
# plain ground at the opposite edges.
for o in 13 14 15 -13 -14 -15; do
    convert "$room" -roll "$(printf '%+d%+d' "$o" "$o")" "$work/room$o.png"
done
for d in "-16 -16" "16 16" "16 -16" "-16 16"; do
    set -- $d
    convert "$photo" -roll "$(printf '%+d%+d' "$1" "$2")" "$work/photo$1_$2.png"
done

# True when the last screenshot shows the room moved by (o, o), o of one of the rolls above, with the
# strips it uncovers black: above and left of it when it moved down, below and right when up.
room_swayed() {
    local o
    for o in 13 14 15 -13 -14 -15; do
        [ "$(differing "$work/room$o.png" 100 100 800 300)" = 0 ] || continue
        if [ "$o" -gt 0 ]; then
            shows "$work/black.png" 0 0 1024 "$o" && shows "$work/black.png" 0 0 "$o" 576
        else
            shows "$work/black.png" 0 $((576 + o)) 1024 $((-o)) && shows "$work/black.png" $((1024 + o)) 0 $((-o)) 576
        fi
        return
    done
    return 1
}

# New game; screenshots until the room was seen mid-wipe and then swayed (a minute at most).
click 296 503
sleep 0.3
click 296 503
mid=0 swayed=0
SECONDS=0
until [ "$swayed" = 1 ] || [ "$SECONDS" -gt 60 ]; do
    shot
    if [ "$mid" = 0 ]; then
        # Mid-wipe: the centre already shows the room, a corner does not yet.
        [ "$(near "$room" 472 248 80 80)" = 0 ] && [ "$(near "$room" 0 0 80 80)" -gt 3000 ] && mid=1
    else
        room_swayed && swayed=1
    fi
done
[ "$mid" = 1 ] || fail "no picture taken mid-wipe (the centre showing the room before the corners)"
[ "$swayed" = 1 ] || fail "no picture taken of the room swayed with black edges"
# Both ends: the room stands still behind the first message.
for _ in $(seq 40); do
    shot
    [ "$(differing "$room" 0 0 1024 440)" = 0 ] && break
    sleep 0.25
done
[ "$(differing "$room" 0 0 1024 440)" = 0 ] || fail "the room is not at rest after the sway"

# On to the memory: the photograph shaken, every picture of it moved showing nothing else above the
# window, its strips included (five such pictures seen); then at rest.
wait_for_page || fail "no first page"
click 500 300
quake=0
SECONDS=0
until [ "$quake" -ge 5 ] || [ "$SECONDS" -gt 30 ]; do
    shot
    for d in "$work"/photo*.png; do
        [ "$(differing "$d" 100 100 800 300)" = 0 ] || continue
        [ "$(differing "$d" 0 0 1024 440)" = 0 ] || fail "the quake's uncovered strips stand out from the photograph"
        quake=$((quake + 1))
    done
done
[ "$quake" -ge 5 ] || fail "not five pictures taken of the photograph shaken"
wait_for "$photo" 0 0 1024 440 || fail "the photograph is not at rest after the quake"

quit_through_question "$pid" || fail "the game did not end"
wait "$pid"
rc=$?
pid=
[ $rc -eq 0 ] || fail "the game ended with $rc"
echo "1 passed, 0 failed"
