#!/usr/bin/env bash
# The whole sample game through the real binary in a real window (run through with-xvfb), its
# opening: from the start-up dialog through the logos, the opening movie and the title menu into a
# new game; on the first page the backlog, then the configuration screen with the name-entry dialog
# (the hero renamed) and unread pages let through; the notebook once the story offers it, its people
# list and flow chart; then Ctrl held through the afternoon to the character selection and the command
# screen, with the assistant where she belongs on both. After the quit: the new names in
# save/Config.dat.
#
#   whole_game_opening.sh KESTREL GAME_FOLDER ASSET_FOLDER
#
# GAME_FOLDER is copied afresh; ASSET_FOLDER holds the generator's loose pictures to compare with.
set -u
kestrel=$1
. "$(dirname "$0")/../support/game_window.sh"
source_game=$2
assets=$3
sample_game_setup
. "$(dirname "$0")/whole_game_steps.sh"

# --- Start-up dialog with its defaults (window, the movie played), the two logos, the movie. -------
GAME_LOG="$work/log" start_game "$kestrel"
xdotool mousemove 512 384
wait_for_window '^ $' >/dev/null || fail "no start-up dialog"
sleep 0.5 # mapped and drawn before the key arrives
xdotool key Return
find_game_window
xdotool mousemove $((X + 500)) $((Y + 300))
wait_for "$assets/system/logo.bmp" 0 0 1024 576 || fail "the first logo was not shown"
wait_for "$assets/system/logo01.bmp" 0 0 1024 576 || fail "the second logo was not shown"
wait_for_movie || fail "no opening movie in the window"
click 500 300 3 # a right click skips it

# --- The title menu of a game with no ending seen. --------------------------------------------------
wait_for "$title0" 0 0 1024 480 || fail "the title menu did not follow the movie"
xdotool mousemove $((X + 639)) $((Y + 503))
sleep 0.4
shot
[ "$(differing "$title0" 586 491 106 24)" = 0 ] || fail "the extras button lights up with no ending seen"

# --- New game: the first page over the room. --------------------------------------------------------
new_game
[ "$(differing "$assets/bmp/bg01.bmp" 0 0 1024 440)" = 0 ] || fail "the room is not behind the first page"
for _ in 1 2; do
    click 500 300
    sleep 0.5
    wait_for_page || fail "no next page"
done
keep "$work/page.png"

# --- The backlog from the window's button: the room darkened under its panel, the pages read. ------
click 729 468
backlog="$work/backlog.png"
convert "$assets/bmp/bg01.bmp" "$assets/system/backlog_base.bmp" -composite "$backlog"
# Its return button lights up under the pointer once the 1 s fade-in has ended, and only then does the
# backlog take the right click. The fade's interlaced blend looks finished well before its end.
await_lit 980 545 "$assets/system/backlog_p.bmp" 50 0 66 42 948 524 ||
    fail "the backlog's return button did not light up under the pointer"
# Three pages read fill rows 0 to 2, the one on screen included; row 3 is the bare panel.
[ "$(near "$backlog" 300 460 600 100)" = 0 ] || fail "the backlog's panel is not over the room"
[ "$(bright 40 8 880 60)" -gt 200 ] || fail "no message text in the backlog"
click 500 300 3
wait_for "$work/page.png" 0 0 1024 448 || fail "the backlog did not return to the page"

# --- The configuration from the window's button: "跳过未读" set to 是 (Ctrl and SKIP pass unread
# pages too); the hero renamed in the name-entry dialog. -------------------------------------------
click 925 469
wait_for "$assets/system/config_base.bmp" 0 0 1024 70 || fail "the configuration screen did not open"
sleep 0.5
click 330 373
click 664 507
dialog=$(wait_for_titled "更改主人公") || fail "no name-entry dialog"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell --prefix D "$dialog")" # DX, DY, DWIDTH, DHEIGHT
enter_names "$family" "$given"
click 937 445 # OK: back to the game
wait_for "$work/page.png" 0 0 1024 448 || fail "the configuration screen did not return to the page"

# --- On through the first script; the notebook once the window offers its button. On the way, the
# captions: the room letterboxed, nothing of the bottom window left above the band. -------------------
notebook=0
band=0
for _ in $(seq 30); do
    click 989 469 # a page click until the button answers
    sleep 0.6
    shot
    if [ "$(differing "$assets/system/note_base01.bmp" 0 0 1024 60)" = 0 ]; then
        notebook=1
        break
    fi
    if [ "$(bright 0 0 1024 110)" = 0 ] && [ "$(differing "$assets/bmp/bg01.bmp" 0 110 1024 330)" = 0 ]; then
        band=1
        [ "$(bright 0 440 1024 50)" = 0 ] || fail "a strip of the bottom window stays above the caption band"
    fi
done
[ "$notebook" = 1 ] || fail "the notebook did not open from the window's button"
[ "$band" = 1 ] || fail "the captions were not shown over the letterboxed room"
# The people list holds 美咲, met in the room: her name strip on the first entry; the flow chart has
# the node of the scene passed, its bullet drawn over most of its cell.
eventually differs_by_more 200 "$assets/system/note_base01.bmp" 133 128 214 27 || fail "美咲 is not in the notebook's people list"
click 64 400
wait_for "$assets/system/flow_base01.bmp" 600 130 300 40 || fail "the notebook's flow chart did not open"
differs_by_more 24 "$assets/system/flow_base01.bmp" 153 330 7 7 || fail "the flow chart marks no node of the story"
click 500 300 3
sleep 1.5

# --- Ctrl held passes the unread afternoon to the character selection. 美咲 slid in on a page that
# Ctrl passed at once, but she stands at her place behind the panel: her coat fills the rows between
# the panel and the window. -----------------------------------------------------------------------------
street="$assets/bmp/bg02.bmp"
panel_up() {
    [ "$(compare -fuzz 10% -metric AE "$work/shot.png[733x2+$((X + 146))+$((Y + 89))]" \
        "$assets/system/char_sel.bmp[733x2+0+0]" null: 2>&1 | cut -d' ' -f1)" = 0 ]
}
xdotool mousemove $((X + 500)) $((Y + 20)) keydown ctrl
eventually panel_up
shown=$?
xdotool keyup ctrl
[ "$shown" = 0 ] || fail "Ctrl did not pass the afternoon to the character selection"
[ "$(near "$street" 400 440 220 8)" -gt 800 ] || fail "美咲 is missing behind the character selection"
# The neighbour picked; Ctrl passes his answer and the last page to the command screen, where she has
# left the street.
for _ in $(seq 20); do
    click 570 188
    sleep 0.5
    shot
    panel_up || break
done
panel_up && fail "the neighbour was not picked"
xdotool keydown ctrl
eventually differs_by_more 2000 "$street" 908 30 116 260
shown=$?
xdotool keyup ctrl
[ "$shown" = 0 ] || fail "Ctrl did not pass the neighbour's answer to the command screen"
shows "$street" 300 150 450 270 || fail "美咲 stays on the street over the command screen"

quit_game
[ "$(stat -c %s save/Config.dat 2>/dev/null)" = 62258 ] || fail "no Config.dat of 62258 bytes"
expect_text save/Config.dat $((0xF204)) "$family" "family name"
expect_text save/Config.dat $((0xF20F)) "$given" "given name"
echo "1 passed, 0 failed"
