#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/screenshot.png: the main window under Xvfb, with a few Chinese channels whose
# news came from feeds served on 127.0.0.1; then, beside it, the channel dialog, the settings
# dialog and the import dialog on a group with folders, opened with the keys a user presses;
# then the list of starred items and the question of "删除旧新闻".
# Needs a built tree (make build), ImageMagick's import for the grab, libXtst for the keys and
# xdotool to type the group's path.
set -euo pipefail
build=${1:-build/release}
out=${2:-docs/screenshot.png}
cli=$build/src/cli/quorlane-cli
app=$build/src/ui/quorlane
command -v import >/dev/null || { echo "screenshot.sh needs ImageMagick's import"; exit 1; }
command -v xdotool >/dev/null || { echo "screenshot.sh needs xdotool"; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$work/feeds" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 - "$work/feeds" "$port" <<'PY'
import sys, email.utils, time
folder, port = sys.argv[1], sys.argv[2]
channels = {
    "world": ("国际新闻", ["联合国气候大会在日内瓦开幕", "欧洲央行宣布维持利率不变", "亚洲多国加强海上合作"]),
    "tech": ("科技", ["国产大飞机完成首次跨洋试飞", "新一代移动通信标准发布", "人工智能助力古籍整理"]),
    "sports": ("体育", ["女排联赛决赛今晚打响", "马拉松赛事报名人数创新高"]),
}
for key, (name, titles) in channels.items():
    items = ""
    for i, title in enumerate(titles):
        date = email.utils.formatdate(time.time() - 600 * (i + 1), usegmt=True)
        items += (f"<item><title>{title}</title><link>http://127.0.0.1:{port}/{key}/{i}.htm</link>"
                  f"<description>{title}。这是一条示例新闻的正文。</description><pubDate>{date}</pubDate></item>")
    # Older than every time window: only the removal of old news finds them.
    for i in range(3):
        date = email.utils.formatdate(time.time() - 86400 * (40 + i), usegmt=True)
        items += (f"<item><title>{name}旧闻 {i}</title><link>http://127.0.0.1:{port}/{key}/old{i}.htm</link>"
                  f"<description>旧闻。</description><pubDate>{date}</pubDate></item>")
    with open(f"{folder}/{key}.xml", "w", encoding="utf-8") as f:
        f.write(f'<?xml version="1.0" encoding="utf-8"?><rss version="2.0"><channel><title>{name}</title>{items}</channel></rss>')
PY
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/feeds" >/dev/null 2>&1 &
pids+=($!)
sleep 1

q() { "$cli" "$@" --data-dir "$work/data" >/dev/null; }
q mkdir 新闻
q subscribe "http://127.0.0.1:$port/world.xml" --name 国际新闻 --dir 1
q subscribe "http://127.0.0.1:$port/tech.xml" --name 科技 --dir 1
q subscribe "http://127.0.0.1:$port/sports.xml" --name 体育
q refresh 2>/dev/null
for key in world tech sports; do q mark-read "http://127.0.0.1:$port/$key/old0.htm" "http://127.0.0.1:$port/$key/old1.htm"; done
q star "http://127.0.0.1:$port/world/1.htm"
q star "http://127.0.0.1:$port/tech/0.htm"
q settings Width 960
q settings Height 600

display=:$(( (RANDOM % 500) + 100 ))
Xvfb "$display" -screen 0 960x600x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY=$display QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu "$app" --data-dir "$work/data" >/dev/null 2>&1 &
pids+=($!)
sleep 8
mkdir -p "$(dirname "$out")"
import -display "$display" -window root "$out"
echo "wrote $out"

# Presses keys on the display through the XTest extension: each argument is one chord of
# X key names joined by "+", or "click:X,Y" for a click of the first button there.
keys() {
  DISPLAY=$display python3 - "$@" <<'PY'
import ctypes, sys, time
x = ctypes.cdll.LoadLibrary("libX11.so.6")
t = ctypes.cdll.LoadLibrary("libXtst.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XStringToKeysym.restype = ctypes.c_ulong
x.XFlush.argtypes = [ctypes.c_void_p]
t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
t.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
d = x.XOpenDisplay(None)
for chord in sys.argv[1:]:
    if chord.startswith("click:"):
        px, py = (int(n) for n in chord[6:].split(","))
        t.XTestFakeMotionEvent(d, -1, px, py, 0)
        t.XTestFakeButtonEvent(d, 1, 1, 0)
        t.XTestFakeButtonEvent(d, 1, 0, 0)
        x.XFlush(d)
        time.sleep(0.5)
        continue
    codes = [x.XKeysymToKeycode(d, x.XStringToKeysym(k.encode())) for k in chord.split("+")]
    for c in codes:
        t.XTestFakeKeyEvent(d, c, 1, 0)
    for c in reversed(codes):
        t.XTestFakeKeyEvent(d, c, 0, 0)
    x.XFlush(d)
    time.sleep(0.5)
PY
}
dir=$(dirname "$out")
keys Control_L+n
sleep 2
import -display "$display" -window root "$dir/channel-dialog.png"
echo "wrote $dir/channel-dialog.png"
# The settings button is the second of the tool bar.
keys Escape click:56,37
sleep 2
import -display "$display" -window root "$dir/settings-dialog.png"
echo "wrote $dir/settings-dialog.png"
# A group another reader exported, with folders; one folder's box ticked.
cat >"$work/group.opml" <<XML
<?xml version="1.0" encoding="utf-8"?><opml version="2.0"><head><title>RSS Guard</title></head><body>
<outline text="新闻"><outline text="国际新闻" xmlUrl="http://127.0.0.1:$port/world.xml"/>
<outline text="财经"><outline text="股市行情" xmlUrl="http://127.0.0.1:$port/stocks.xml"/>
<outline text="理财" xmlUrl="http://127.0.0.1:$port/money.xml"/></outline></outline>
<outline text="科技"><outline text="科技" xmlUrl="http://127.0.0.1:$port/tech.xml"/>
<outline text="数码" xmlUrl="http://127.0.0.1:$port/digital.xml"/></outline>
<outline text="博客" xmlUrl="http://127.0.0.1:$port/blog.xml"/>
<outline text="未读" type="vfolder" xmlUrl="vfolder"/></body></opml>
XML
# The file menu, opened by a click: without a window manager, the window is not made active again
# once the settings dialog has gone, and the menus' Alt keys want an active window.
keys Escape click:28,10 i
sleep 1
DISPLAY=$display xdotool type --delay 20 "$work/group.opml"
keys Return
sleep 2
# Down to the folder 财经 and tick it.
keys Down Down Down space
sleep 1
import -display "$display" -window root "$dir/import-dialog.png"
echo "wrote $dir/import-dialog.png"
# "只显示收藏" of the 视图 menu, opened by a click as the file menu is.
keys Escape click:75,10 f
sleep 2
import -display "$display" -window root "$dir/starred-list.png"
echo "wrote $dir/starred-list.png"
# "删除旧新闻..." of the file menu, the days it offers, then its question.
keys click:75,10 f click:28,10 l
sleep 1
keys Return
sleep 2
import -display "$display" -window root "$dir/delete-old-news.png"
echo "wrote $dir/delete-old-news.png"
