# Sourced by win_road.sh and tools/xvfb-road, which play the winning road's key script (headless,
# or typed into the real window) and check its pictures alike.
# win_road_keys DIR DELAY writes DIR/keys.txt, the road for a start DELAY (win_road_keys.py), with
# pictures over the master's last stretch and Escape after the roll, and DIR/names.txt, its marks'
# pictures. win_road_checks DIR DATA NEAR checks the pictures in DIR against the demo data in
# DATA: the areas' banners, the shop's help line, the purchase, the blade in the arms box, the
# pick-ups' names, the cave's breakable wall whole and then open at its foot (the opened cells show
# the backdrop), the event log's rows at the lair's door and after the fight, ガルド's line, its bar
# full, falling and empty, the closing talk and the roll's text. NEAR is "--near"
# where the game drew on the software renderer.
win_road_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# A mark's picture, and its key-script frame.
win_road_shot() { awk -v n="$2" '$1 == n {print $2}' "$1/names.txt"; }
win_road_at() { win_road_shot "$1" "$2" | sed 's/^frame0*//; s/[+.].*//'; }
# The frames over the fight's last stretch: one of them shows the bar at its end, empty.
win_road_late() { seq $(($(win_road_at "$1" lair) + 1800)) 50 $(($(win_road_at "$1" lair) + 4000)); }

win_road_keys() {
  local dir=$1 f
  {
    python3 "$win_road_here/win_road_keys.py" "$2" "$dir/names.txt"
    for f in $(win_road_late "$dir"); do echo "$f save"; done
    echo "$(($(win_road_at "$dir" roll) + 10)) down 1"
    echo "$(($(win_road_at "$dir" roll) + 11)) up 1"
  } > "$dir/keys.txt"
  sort -s -n -k1,1 "$dir/keys.txt" -o "$dir/keys.txt"
}

win_road_checks() {
  local dir=$1 data=$2 near=$3
  check() { python3 "$win_road_here/menu_frame_check.py" "$dir/$(win_road_shot "$dir" "$1")" "$data" $near "${@:2}"; }
  local box="m:10,190,310,232" bar="Obj/BossLife.bmp"
  banner() { check "$1" "t:233,223,$2"; }
  note() { check "$1" "t:13,223,$2" m:50,221,89,234; }
  wall() { python3 "$win_road_here/wall_frame_check.py" "$dir/$(win_road_shot "$dir" "$1")" "$data" "${@:2}" $near; }
  check talk $box &&
  check room t:15,31,HP t:45,21,ﾅｲﾌ &&
  banner b_village ｶｻﾞﾐﾑﾗ &&
  check shop t:253,126,BUY_S t:253,136,SELL c:234,124 j:13,154,近接武器を購入します &&
  check medi t:30,82,MEDI+AMM t:30,110,ﾁﾘﾖｳﾔｸ n:156,110,50 n:166,92,50 "t:114,92,\\" &&
  check bought n:166,92,0 &&
  check blade t:45,21,ﾊﾓﾉ &&
  banner b_woods ｸﾗｷﾓﾘ &&
  note hpup HPﾉﾓﾄ &&
  banner b_cave ﾇｼﾉﾎﾗｱﾅ &&
  note tunic ﾌｸ &&
  wall tunic 2 3 &&
  wall opened 2 2 --opened 1 &&
  # The event log at the lair's door: the chapters come to so far (the wisp's, off the road, not
  # among them) and the cave's furthest line.
  check log_door t:103,9,AWAKENING "t:103,21,THE VILLAGE" "t:103,33,========================" "t:103,45,THE WOODS" \
    "t:103,57,THE CAVE" "!t:103,69,THE MASTER" "j:13,154,ぬしの　ねどこの　とびらに　たどりついた。" &&
  banner b_lair ﾇｼﾉﾈﾄﾞｺ &&
  check lair "j:13,154,ガルド「ここは　わしの　ねぐらだ。　かえらぬなら　つぶすまで！」" &&
  # The bar: its frame and its whole fill at first; later some of the fill gone.
  check bar1 "g:$bar,0,9,32,1,280,151" "g:$bar,0,12,32,1,280,154" "g:$bar,1,13,30,2,281,152" &&
  check bar2 "g:$bar,0,9,32,1,280,151" "g:$bar,1,13,1,2,281,152" "!g:$bar,1,13,30,2,281,152" &&
  # After the fight the log's master row.
  check log_won "t:103,57,THE CAVE" "t:103,69,THE MASTER" "j:13,154,ほらあなの　ぬし　ガルドを　たおした。" &&
  check closing "j:13,154,シエル「ひかりが　もどってきた。" || return 1
  # Its end: a picture with the bar's frame and its fill down to the one column it always keeps.
  local f empty=0
  for f in $(win_road_late "$dir"); do
    python3 "$win_road_here/menu_frame_check.py" "$dir/$(printf 'frame%05d.png' "$f")" "$data" $near \
      "g:$bar,0,9,32,1,280,151" "g:$bar,1,13,1,2,281,152" "!g:$bar,2,13,1,2,282,152" > /dev/null 2>&1 && empty=1 && break
  done
  [ "$empty" = 1 ] || { echo "ガルド's bar never ran out"; return 1; }
  # The roll: the cast picture's title stands somewhere on its strip.
  python3 "$win_road_here/roll_check.py" "$dir/$(win_road_shot "$dir" roll)" "$data/map/cast.bmp"
}
