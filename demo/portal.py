#!/usr/bin/env python3
"""A small demo of the game portal, for tools/run and the Linux launcher's tests.

Answers on the portal's own host names (run it where they resolve to this machine, as
tools/lib/portal-netns arranges): the launcher's mini home page with a login form and a play link, the
play page, the game page (something that moves, music that starts as it loads, buttons that call the
launcher's script bridge, a payment window, an events window, a link to an outside site, full screen and
a patch download), the payment page that greets the player and reports back to the game, the
login-address service, and plain pages for the outside links. The music and the patch are made here.

With --test it also keeps a record of what it served (GET /_test/log), lets a test set the
login-address service's next answers (POST /_test/login-reply) and serves a page the test writes
on any of its hosts (GET /_test/page?html=...).

With --bench every HTML page carries a probe for the Linux peer bench (bench/LinuxPeerBench.cpp):
it tells the portal when the loaded page has painted, how many animation frames it has drawn and
when it is shown or hidden, and the bench waits for those reports (GET /_bench/next).
"""

import argparse
import html
import io
import json
import math
import struct
import sys
import threading
import time
import urllib.parse
import wave
import zipfile
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

GAME_ID = "91"
SERVERS = {"1": "一服 晨霜", "2": "二服 林語"}
PATCH_NAME = "orvelia-patch-1.0.1.zip"


def music():
    """The game's music: four seconds of a soft arpeggio, mono 16-bit WAV, to be looped."""
    rate, notes, beat = 16000, (220.0, 277.18, 329.63, 440.0, 329.63, 277.18, 246.94, 293.66), 0.5
    frames = bytearray()
    for note in notes:
        count = int(rate * beat)
        for i in range(count):
            # A short fade at each end of a note, so that nothing clicks.
            envelope = min(1.0, i / 400, (count - i) / 400)
            frames += struct.pack("<h", int(9000 * envelope * math.sin(2 * math.pi * note * i / rate)))
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))
    return out.getvalue()


def patch():
    """The patch a player downloads: a small zip with a note in it."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("README.txt", "ORVELIA 1.0.1 patch (demo)\n")
    return out.getvalue()


MUSIC = music()
PATCH = patch()


def page(title, body, head=""):
    return f"""<!DOCTYPE html>
<html lang="zh-Hant"><head><meta charset="utf-8"><title>{html.escape(title)}</title>
<style>
 html {{ min-height: 100%; background: linear-gradient(160deg, #10243a, #1d4a6b) fixed; }}
 body {{ margin: 24px; font: 15px sans-serif; color: #e8eef5; }}
 a {{ color: #ffd75e; }}
 .card {{ background: rgba(0,0,0,.35); border-radius: 8px; padding: 14px 18px; margin-bottom: 12px; }}
 input, button {{ font: inherit; padding: 4px 8px; }}
 .play {{ display: inline-block; padding: 10px 28px; background: #d9472b; color: #fff; border-radius: 6px;
         text-decoration: none; font-weight: bold; }}
</style>{head}</head><body>{body}</body></html>"""


# The bench's probe, put at the end of every page's head so that it sees the page's own scripts. A
# frame is a requestAnimationFrame turn: callbacks that share a time stamp are one frame. The loaded
# page has painted when the second animation frame after the load event runs (the first one's
# rendering is then done); no animation frame runs while the page is hidden, so the report also
# says the window is on the screen. Reports go by fetch to the page's own host.
BENCH_PROBE = """<script>
(function () {
  var raf = window.requestAnimationFrame.bind(window), frames = 0, last = -1;
  window.requestAnimationFrame = function (callback) {
    return raf(function (time) {
      if (time !== last) { last = time; frames++; }
      callback(time);
    });
  };
  function report(event) {
    fetch('/_bench/report?event=' + event + '&path=' + encodeURIComponent(location.pathname) +
          '&frames=' + frames + '&now=' + performance.now() + '&visibility=' + document.visibilityState,
          {method: 'POST', keepalive: true}).catch(function () {});
  }
  addEventListener('load', function () { raf(function () { raf(function () { report('painted'); }); }); });
  setInterval(function () { if (document.visibilityState === 'visible') report('frames'); }, 1000);
  document.addEventListener('visibilitychange', function () { report('visibility'); });
})();
</script>"""


class BenchReports:
    """What the pages' probes reported, numbered, with the time each arrived (CLOCK_MONOTONIC, the
    clock the bench's own stamps read)."""

    def __init__(self):
        self.changed = threading.Condition()
        self.reports = []

    def add(self, fields):
        with self.changed:
            fields["seq"] = len(self.reports) + 1
            fields["at"] = time.monotonic()
            self.reports.append(fields)
            self.changed.notify_all()

    def next(self, after, event, path, timeout):
        """The first report after number `after` of that event (any if empty) from a page whose path
        starts with `path`; None when none came within `timeout` seconds."""
        def find():
            for r in self.reports[after:]:
                if (not event or r["event"] == event) and r["path"].startswith(path):
                    return r
            return None
        with self.changed:
            self.changed.wait_for(find, timeout)
            return find()


class Portal:
    def __init__(self, domain, game_site, social_host, social_page, testing, bench=False):
        self.domain = domain
        self.www = "www." + domain
        self.game_site = game_site
        self.social_host = social_host
        self.social_page = social_page
        self.testing = testing
        self.lock = threading.Lock()
        self.log = []  # (host, path, cookie header)
        self.login_replies = []  # queued answers of the login-address service for tests
        self.bench = BenchReports() if bench else None

    def record(self, host, path, headers):
        with self.lock:
            self.log.append({"host": host, "path": path, "cookie": headers.get("Cookie", ""),
                             "user_agent": headers.get("User-Agent", ""), "accept": headers.get("Accept", "")})

    def next_login_reply(self):
        with self.lock:
            return self.login_replies.pop(0) if self.login_replies else None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "BrindleDemo/1.0"

    def log_message(self, fmt, *args):  # quiet: the launcher's tests read the record instead
        pass

    @property
    def portal(self):
        return self.server.portal

    def send(self, status, body, content_type="text/html; charset=utf-8", headers=()):
        data = body.encode("utf-8") if isinstance(body, str) else body
        if self.portal.bench and content_type.startswith("text/html"):
            head = data.find(b"</head>")
            data = data[:head] + BENCH_PROBE.encode() + data[head:] if head >= 0 else BENCH_PROBE.encode() + data
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def user(self):
        cookie = self.headers.get("Cookie", "")
        for part in cookie.split(";"):
            name, _, value = part.strip().partition("=")
            if name == "demo_login" and value:
                return urllib.parse.unquote(value)
        return None

    def do_GET(self):
        self.handle_request()

    def do_HEAD(self):
        self.handle_request()

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        # Scripted service answers for the tests can be larger than a login form.
        self.body = self.rfile.read(min(length, 4 << 20)) if length > 0 else b""
        self.handle_request()

    def handle_request(self):
        host = (self.headers.get("Host") or "").split(":")[0].lower()
        url = urllib.parse.urlsplit(self.path)
        if not url.path.startswith("/_test/"):
            self.portal.record(host, self.path, self.headers)
        p = self.portal
        if p.testing and url.path.startswith("/_test/"):
            return self.test_control(url)
        if p.bench and url.path.startswith("/_bench/"):
            return self.bench_control(url)
        if host == p.www:
            return self.www(url)
        if host == p.game_site:
            return self.send(200, page("ORVELIA霜林紀元 官方網站", "<h1>ORVELIA霜林紀元</h1><p>官方網站（示範）</p>"))
        if host == p.social_host and url.path.startswith("/" + p.social_page):
            return self.send(200, page("ORVELIA 社群", "<h1>ORVELIA 社群頁面（示範）</h1>"))
        if host == p.domain and url.path == "/service/online":
            return self.send(200, page("客服中心", "<h1>線上客服（示範）</h1>"))
        return self.send(404, page("404", "<p>找不到頁面</p>"))

    def www(self, url):
        path = url.path
        query = urllib.parse.parse_qs(url.query)
        if path == f"/mini/index/{GAME_ID}":
            return self.home()
        if path == "/mini/login" and self.command == "POST":
            form = urllib.parse.parse_qs(self.body.decode("utf-8", "replace"))
            name = (form.get("name") or [""])[0].strip()[:32] or "玩家"
            cookie = "demo_login=" + urllib.parse.quote(name) + "; Path=/; Max-Age=2592000"
            return self.send(303, "", headers=[("Location", f"/mini/index/{GAME_ID}"), ("Set-Cookie", cookie)])
        if path == f"/mini/logout/{GAME_ID}":
            return self.send(303, "", headers=[("Location", f"/mini/index/{GAME_ID}"),
                                               ("Set-Cookie", "demo_login=; Path=/; Max-Age=0")])
        if path in (f"/mini/play/{GAME_ID}", f"/mini/server/{GAME_ID}"):
            return self.play()
        if path == f"/playgame_ddd/{GAME_ID}":
            return self.game(query)
        if path == "/static/portal.css":
            # Cacheable, so that the cache purge has something to drop.
            return self.send(200, "body { letter-spacing: .02em; }\n", "text/css",
                             headers=[("Cache-Control", "public, max-age=86400")])
        if path == "/payment":
            return self.payment()
        if path == "/events":
            return self.send(200, page("ORVELIA霜林紀元 - 活動", "<h1>本月活動（示範）</h1><p>登入送禮，天天有獎。</p>"))
        if path == "/static/music.wav":
            return self.send(200, MUSIC, "audio/wav", headers=[("Cache-Control", "public, max-age=86400")])
        if path == "/static/" + PATCH_NAME:
            return self.send(200, PATCH, "application/zip",
                             headers=[("Content-Disposition", f'attachment; filename="{PATCH_NAME}"')])
        if path == "/outapi/game_get_login_url/":
            return self.login_address(query)
        return self.send(404, page("404", "<p>找不到頁面</p>"))

    def home(self):
        user = self.user()
        if user:
            account = (f"<p>歡迎，<b>{html.escape(user)}</b>！</p>"
                       f"<p><a href='/mini/logout/{GAME_ID}'>登出</a></p>")
        else:
            account = ("<form method='post' action='/mini/login'>"
                       "<p>帳號 <input name='name' id='name' value='旅人'> "
                       "密碼 <input type='password' name='password' value='demo'></p>"
                       "<p><button id='login'>登入</button></p></form>")
        body = (f"<div class='card'><h2>ORVELIA霜林紀元</h2>{account}</div>"
                f"<div class='card'><a class='play' id='play' href='/mini/play/{GAME_ID}'>開始遊戲</a></div>")
        head = "<link rel='stylesheet' href='/static/portal.css'>"
        return self.send(200, page("ORVELIA霜林紀元 - 首頁", body, head), headers=[("Cache-Control", "no-cache")])

    def play(self):
        rows = "".join(f"<p><a class='play' href='/playgame_ddd/{GAME_ID}?server={sid}'>{html.escape(name)}</a></p>"
                       for sid, name in SERVERS.items())
        return self.send(200, page("ORVELIA霜林紀元 - 選擇伺服器", f"<div class='card'><h2>選擇伺服器</h2>{rows}</div>"))

    def payment(self):
        """The portal's payment page: the player by the login cookie, and a purchase that the page
        reports to the game page that opened it."""
        user = self.user()
        who = f"<p id='greeting'>歡迎，<b>{html.escape(user)}</b></p>" if user else "<p id='greeting'>請先登入</p>"
        body = f"""<h1>儲值中心（示範）</h1>{who}
<p><button id="buy" onclick="buy()">購買 100 點</button></p>
<script>
 function buy() {{
   if (window.opener) {{
     window.opener.postMessage({{kind: 'payment', points: 100}}, location.origin);
     window.close();
   }} else {{
     document.getElementById('greeting').textContent = '儲值完成';
   }}
 }}
</script>"""
        return self.send(200, page("儲值中心", body), headers=[("Cache-Control", "no-cache")])

    def game(self, query):
        server = SERVERS.get((query.get("server") or ["1"])[0], SERVERS["1"])
        outside = f"http://{self.portal.social_host}/{self.portal.social_page}/"
        body = f"""
<canvas id="scene" width="960" height="540" style="display:block;margin:0 auto;background:#0b1a2a"></canvas>
<div style="text-align:center;margin-top:10px">
 <button id="hide" onclick="window.external.hideCloseBtn()">隱藏關閉按鈕</button>
 <button id="show" onclick="window.external.showCloseBtn()">顯示關閉按鈕</button>
 <button id="pay" onclick="window.open('/payment?game_id={GAME_ID}', 'payment', 'width=520,height=360')">儲值</button>
 <button id="fullscreen" onclick="document.documentElement.requestFullscreen()">全螢幕</button>
 <a id="events" href="/events" target="_blank">活動</a>
 <a id="outside" href="{html.escape(outside)}" target="_blank">社群</a>
 <a id="patch" href="/static/{PATCH_NAME}">下載更新檔</a>
 <span id="points"></span>
</div>
<audio id="music" src="/static/music.wav" autoplay loop></audio>
<div style="height:3000px"></div>
<script>
 // What became of the music, for whoever asks: the engine may refuse it until a click.
 var music = document.getElementById('music');
 window.musicState = 'waiting';
 music.addEventListener('playing', function () {{ window.musicState = 'playing'; }});
 music.play().catch(function (e) {{ window.musicState = 'refused: ' + e.name; }});
 // The payment page reports back to the page that opened it.
 addEventListener('message', function (e) {{
   if (e.origin !== location.origin || !e.data || e.data.kind !== 'payment') return;
   document.getElementById('points').textContent = '已儲值 ' + e.data.points + ' 點';
 }});
 var c = document.getElementById('scene'), g = c.getContext('2d'), t = 0;
 function frame() {{
   t += 1; g.fillStyle = '#0b1a2a'; g.fillRect(0, 0, c.width, c.height);
   for (var i = 0; i < 24; i++) {{
     var x = (i * 97 + t * (1 + i % 3)) % c.width, y = 60 + (i * 53) % 420 + 20 * Math.sin((t + i * 20) / 30);
     g.fillStyle = 'rgba(200,230,255,' + (0.3 + (i % 5) / 8) + ')'; g.beginPath(); g.arc(x, y, 3 + i % 4, 0, 7); g.fill();
   }}
   g.fillStyle = '#ffd75e'; g.font = '28px sans-serif'; g.fillText('{html.escape(server)}', 30, 50);
   requestAnimationFrame(frame);
 }}
 frame();
</script>"""
        return self.send(200, page(f"ORVELIA霜林紀元 - {server}", body))

    def login_address(self, query):
        scripted = self.portal.next_login_reply()
        if scripted is not None:
            if scripted.get("stall"):
                time.sleep(float(scripted["stall"]))
                return
            headers = list(scripted.get("headers", {}).items())
            if scripted.get("delay"):
                time.sleep(float(scripted["delay"]))  # a slow service that answers all the same
                try:
                    return self.send(scripted.get("status", 200), scripted.get("body", "").encode("latin-1"),
                                     "application/json", headers=headers)
                except (BrokenPipeError, ConnectionResetError):
                    return  # the launcher gave the request up meanwhile
            return self.send(scripted.get("status", 200), scripted.get("body", "").encode("latin-1"),
                             "application/json", headers=headers)
        key = (query.get("key") or [""])[0]
        if not key:
            return self.send(200, json.dumps({"code": 0, "msg": "no key"}), "application/json")
        url = f"http://{self.portal.www}/playgame_ddd/{GAME_ID}?server=1&key={urllib.parse.quote(key)}"
        return self.send(200, json.dumps({"code": 1, "url": url}), "application/json")

    def bench_control(self, url):
        query = {k: v[0] for k, v in urllib.parse.parse_qs(url.query).items()}
        if url.path == "/_bench/report":
            try:
                self.portal.bench.add({"event": query.get("event", ""), "path": query.get("path", ""),
                                       "frames": int(query.get("frames", "0")),
                                       "now": float(query.get("now", "0")),
                                       "visibility": query.get("visibility", "")})
            except ValueError:
                return self.send(400, "")
            return self.send(204, "")
        if url.path == "/_bench/next":
            # Waits for the report: the bench's time stamp is the report's arrival, not this answer's.
            found = self.portal.bench.next(int(query.get("after", "0")), query.get("event", ""),
                                           query.get("path", ""), min(float(query.get("timeout", "60")), 600))
            return self.send(200, json.dumps(found), "application/json")
        if url.path == "/_bench/last":
            with self.portal.bench.changed:
                return self.send(200, json.dumps(len(self.portal.bench.reports)), "application/json")
        return self.send(404, "")

    def test_control(self, url):
        p = self.portal
        if url.path == "/_test/log":
            with p.lock:
                return self.send(200, json.dumps(p.log), "application/json")
        if url.path == "/_test/page":
            # Any page on any of the portal's hosts, as a test writes it: a frame of another site.
            return self.send(200, (urllib.parse.parse_qs(url.query).get("html") or [""])[0])
        if url.path == "/_test/login-reply" and self.command == "POST":
            with p.lock:
                p.login_replies.append(json.loads(self.body.decode("utf-8")))
            return self.send(204, "")
        return self.send(404, "")


class Server(ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A program ended while its connection was open (the bench ends them) is not the portal's error.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=80)
    parser.add_argument("--domain", default="brindle.example")
    parser.add_argument("--game-site", default="orvelia.brindle.example")
    parser.add_argument("--social-host", default="social.example")
    parser.add_argument("--social-page", default="orvelia")
    parser.add_argument("--test", action="store_true", help="keep a record and take scripted service answers")
    parser.add_argument("--bench", action="store_true", help="probe the pages for the Linux peer bench")
    parser.add_argument("--ready-file", help="written once the server listens")
    args = parser.parse_args()
    server = Server(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.portal = Portal(args.domain, args.game_site, args.social_host, args.social_page, args.test,
                           args.bench)
    if args.ready_file:
        with open(args.ready_file, "w") as ready:
            ready.write(str(server.server_address[1]))
    server.serve_forever()


if __name__ == "__main__":
    main()
