#!/usr/bin/python3
"""What a player sees: starts the real program (sljy.exe under Wine, the native Linux launcher) in a
virtual display beside the demo portal and checks screenshots of the whole screen.

  screen_test.py [--update-docs] [NAME ...]

Each case below is one display of one size with one program in it. What is looked for comes from
res/artwork.json: every picture of the launcher and of the game window's title bar at its place,
compared with the artwork's own pixels at that scale. Screenshots go to build/screen/; a case that
makes a README picture compares it with the one in docs/ (--update-docs writes it instead).
Runs inside tools/portal-demo (tools/screen-test arranges it)."""

import json
import os
import shutil
import signal
import subprocess
import sys
import time
import urllib.request
from dataclasses import dataclass, field
from decimal import ROUND_HALF_UP, Decimal

from PIL import Image, ImageChops, ImageMath, ImageStat

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "build", "screen")
LAYOUT = json.load(open(os.path.join(ROOT, "res", "artwork.json"), encoding="utf-8"))
ART = os.path.join(ROOT, "res", "art")
CAPTION = "ORVELIA霜林紀元"

# Mean difference per channel over a picture's opaque pixels: a few units are resampling, tens are a
# missing or misplaced picture.
PICTURE_TOLERANCE = 12
# A README picture may differ from today's screen by font rendering, not by what it shows.
DOC_PIXEL_SHARE = 0.002
DOC_PAGE_SHARE = 0.02


# --- the program's own arithmetic: 96-DPI units to pixels, halves away from zero, rectangles by edges

def scale(units, dpi):
    return int((Decimal(units) * dpi / 96).to_integral_value(ROUND_HALF_UP))


def scale_rect(place, dpi):
    x, y, w, h = place
    left, top = scale(x, dpi), scale(y, dpi)
    return left, top, scale(x + w, dpi) - left, scale(y + h, dpi) - top


def artwork_scale(dpi):
    for percent in LAYOUT["scales"]:
        if percent * 96 >= dpi * 100:
            return percent
    return LAYOUT["scales"][-1]


def artwork(name, dpi, size):
    """The picture as the program draws it at that DPI and size: from the finest artwork the DPI
    needs (the next finer one where the program derives that scale), resampled once with a tent
    filter."""
    wanted = artwork_scale(dpi)
    paths = [os.path.join(ART, name + ("" if percent == 100 else f"_{percent}") + ".png")
             for percent in LAYOUT["scales"] if percent >= wanted]
    path = next((p for p in paths if os.path.exists(p)), paths[-1])
    picture = Image.open(path).convert("RGBA")
    if picture.size != size:
        picture = picture.resize(size, Image.BILINEAR)
    return picture


def pictures(form):
    for p in LAYOUT["pictures"]:
        if p["form"] == form:
            yield p


# The game window's title bar is laid out from its right edge, right to left: each picture's width and
# then a space of 3 units, 10 before the text buttons. The toggle shows one of its two pictures.
TITLE_BAR_FROM_RIGHT = [("BarCloseButton", 3), ("BarNormalButton", 3), ("BarMinimiseButton", 3),
                        ("BarBossKeyButton", 3), ("BarRefreshButton", 10), ("BarClearCacheButton", 3),
                        ("BarServiceButton", 3), ("BarCommunityButton", 3), ("BarPaymentButton", 3)]
TITLE_BAR_SAME_PLACE = {"BarFullButton": "BarNormalButton"}
# How the game window's pictures are drawn where their size is not their place's: the title bar's
# background stretched across the window, the emblem at its own size.
STRETCHED_ACROSS = {"TitleBarBackground"}
OWN_SIZE = {"Emblem"}


def game_places(client_width, dpi):
    """The title bar's pictures where the game window puts them: name -> (left, top, width, height)."""
    places = {}
    x = float(client_width)
    for name, space in TITLE_BAR_FROM_RIGHT:
        _, top, width, height = scale_rect(place_of(name), dpi)
        x -= width + scale(space, dpi)
        places[name] = (int(x), top, width, height)
    for name, twin in TITLE_BAR_SAME_PLACE.items():
        places[name] = places[twin]
    for p in pictures("game"):
        if p["name"] in places:
            continue
        left, top, width, height = scale_rect(p["place"], dpi)
        if p["name"] in STRETCHED_ACROSS:
            width = client_width
        if p["name"] in OWN_SIZE:
            x0, y0 = p["place"][:2]
            width, height = scale(x0 + p["size"][0], dpi) - left, scale(y0 + p["size"][1], dpi) - top
        places[p["name"]] = (left, top, width, height)
    return places


def place_of(name):
    for p in LAYOUT["pictures"] + LAYOUT["places"]:
        if p["name"] == name:
            return p["place"]
    raise KeyError(name)


# --- comparing pixels

def mean_difference(screen, expected):
    """Mean absolute difference per channel between a screen crop and an RGBA picture, over the
    picture's opaque pixels."""
    diff = ImageChops.difference(screen.convert("RGB"), expected.convert("RGB"))
    mask = expected.getchannel("A").point(lambda a: 255 if a == 255 else 0)
    stat = ImageStat.Stat(diff, mask)
    if stat.count[0] == 0:
        return 0.0
    return sum(stat.sum) / (stat.count[0] * 3)


def key_colour_pixels(image):
    """Pixels of the colour key's family: magenta, pure or blended with a picture's edge."""
    r, g, b = image.convert("RGB").split()
    keyed = ImageMath.eval("(r >= 96) & (b >= 96) & (g * 5 < min(r, b) * 3)", r=r, g=g, b=b)
    return int(ImageStat.Stat(keyed.convert("L")).sum[0])


# --- the display, the window system and the program

def run(*args, **kw):
    return subprocess.run(args, check=kw.pop("check", True), capture_output=True, text=True, **kw)


class Display:
    """A virtual screen of its own, with a window manager where the shell expects one."""

    def __init__(self, width, height, manager):
        self.width, self.height = width, height
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
                                        "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read)
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.manager = subprocess.Popen([manager], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL) if manager else None
        if self.manager:
            time.sleep(1)

    def close(self):
        for process in (self.manager, self.server):
            if process:
                process.terminate()
                process.wait()

    def xdotool(self, *args, check=True):
        return run("xdotool", *args, env=self.env, check=check).stdout

    def screenshot(self):
        path = os.path.join(OUT, "last.png")
        run("import", "-window", "root", path, env=self.env)
        return Image.open(path).convert("RGB")

    def windows(self, pattern, field="name"):
        """Visible windows whose name or class matches, as (x, y, width, height), largest first."""
        args = ["search", "--onlyvisible", f"--{field}", pattern]
        found = []
        for wid in self.xdotool(*args, check=False).split():
            geometry = self.xdotool("getwindowgeometry", "--shell", wid, check=False)
            values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
            if {"X", "Y", "WIDTH", "HEIGHT"} <= values.keys():
                found.append(tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT")))
        return sorted(found, key=lambda r: -r[2] * r[3])

    def wait_for_window(self, min_width, pattern, field="name", timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = [w for w in self.windows(pattern, field) if w[2] >= min_width]
            if found:
                return found[0]
            time.sleep(0.3)
        raise AssertionError(f"no window of {field} {pattern} at least {min_width} px wide came up")

    def move_mouse(self, x, y):
        self.xdotool("mousemove", "--sync", str(x), str(y))
        time.sleep(0.6)

    def click(self, x, y):
        self.move_mouse(x, y)
        self.xdotool("click", "1")


class WindowsShell:
    """sljy.exe under Wine, in a prefix of its own inside the build tree."""
    manager = None  # the prefix lets Wine's windows manage themselves
    build = os.path.join(ROOT, "build", "windows")

    def __init__(self, display, dpi, key=None):
        self.display = display
        self.env = dict(display.env, SLJY_WINEPREFIX=os.path.join(ROOT, "build", "wine", "screen-prefix"))
        self.opened = os.path.join(self.build, "opened.txt")
        self.wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi),
                  "/f")
        recorder = "Z:" + os.path.join(self.build, "open_recorder.exe").replace("/", "\\")
        self.wine("reg", "add", r"HKLM\Software\Classes\http\shell\open\command", "/ve", "/d", f'"{recorder}" "%1"',
                  "/f")
        self.shell("wineserver -w")
        name = "sljy.exe" if key is None else f"sljy-{key}.exe"
        program = os.path.join(OUT, name)
        shutil.copyfile(os.path.join(self.build, "sljy.exe"), program)
        self.process = subprocess.Popen(["bash", "-c", f'source tools/lib/wine-env; exec wine "{program}"'], cwd=ROOT,
                                        env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def shell(self, command):
        return run("bash", "-c", "source tools/lib/wine-env; " + command, cwd=ROOT, env=self.env)

    def wine(self, *args):
        self.shell("wine " + " ".join("'" + a.replace("'", "'\\''") + "'" for a in args) + " >/dev/null 2>&1")

    @staticmethod
    def make_prefix():
        env = dict(os.environ, SLJY_WINEPREFIX=os.path.join(ROOT, "build", "wine", "screen-prefix"))
        run("tools/lib/wine-prefix", "--unmanaged", cwd=ROOT, env=env)

    def launcher(self):
        return self.display.wait_for_window(300, CAPTION)

    def game_window(self):
        # The game window is the one that covers the work area.
        return self.display.wait_for_window(self.display.width * 19 // 20, "sljy", "class")

    def dialog_up(self):
        return bool(self.display.windows("^提示$"))

    def close(self):
        # The next case's first Wine command must not meet this server while it is still going away.
        self.shell("wineserver -k || true; wineserver -w || true")
        self.process.wait()


class LinuxShell:
    """The native launcher, with a home of its own in the build tree, under a real window manager."""
    manager = "openbox"
    build = os.path.join(ROOT, "build", "linux")

    def __init__(self, display, dpi, key=None):
        self.display = display
        home = os.path.join(OUT, "linux-home")
        shutil.rmtree(home, ignore_errors=True)
        data, config = os.path.join(home, ".local", "share"), os.path.join(home, ".config")
        applications = os.path.join(data, "applications")
        os.makedirs(applications)
        os.makedirs(config)
        self.opened = os.path.join(home, "opened.txt")
        # The default browser: a recorder of the addresses it is asked to open.
        recorder = os.path.join(applications, "recorder.sh")
        with open(recorder, "w") as f:
            f.write(f"#!/bin/sh\necho \"$1\" >> '{self.opened}'\n")
        os.chmod(recorder, 0o755)
        with open(os.path.join(applications, "recorder.desktop"), "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=Recorder\nMimeType=x-scheme-handler/http;\n"
                    f"Exec={recorder} %u\n")
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/http=recorder.desktop\n")
        env = dict(display.env, HOME=home, XDG_DATA_HOME=data, XDG_CONFIG_HOME=config,
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), GDK_BACKEND="x11", NO_AT_BRIDGE="1")
        if dpi % 96 == 0 and dpi > 96:
            env["GDK_SCALE"] = str(dpi // 96)
        name = "sljy" if key is None else f"sljy-{key}"
        program = os.path.join(OUT, name)
        shutil.copyfile(os.path.join(self.build, "sljy"), program)
        os.chmod(program, 0o755)
        self.process = subprocess.Popen(["dbus-run-session", "--", program], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)

    @staticmethod
    def make_prefix():
        pass

    def launcher(self):
        return self.display.wait_for_window(300, "sljy", "class")

    def game_window(self):
        return self.display.wait_for_window(self.display.width * 19 // 20, "sljy", "class")

    def dialog_up(self):
        return bool(self.display.windows("^提示$"))

    def close(self):
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.process.wait()


SHELLS = {"windows": WindowsShell, "linux": LinuxShell}


# --- the cases

@dataclass
class Case:
    name: str
    shell: str
    screen: tuple
    dpi: int
    window: str = "launcher"  # or "game": a start by key opens the game window
    checks: list = field(default_factory=list)
    doc: str = None  # the README picture this case makes
    doc_crop: bool = False  # the picture is the window alone, not the whole screen


class Failures(Exception):
    pass


class Run:
    def __init__(self, case, update_docs):
        self.case = case
        self.update_docs = update_docs
        self.failures = []

    def expect(self, ok, message):
        status = "ok  " if ok else "FAIL"
        print(f"  {status} {message}", flush=True)
        if not ok:
            self.failures.append(message)

    # The window's place on the screen and the DPI it was laid out at.
    def layout(self, rect, design):
        x, y, w, h = rect
        dpi = self.case.dpi
        if (scale(design[0], dpi), scale(design[1], dpi)) != (w, h):
            # Laid out smaller to fit the screen: the DPI whose size it has.
            matches = [d for d in range(24, dpi + 1) if (scale(design[0], d), scale(design[1], d)) == (w, h)]
            dpi = matches[-1] if matches else dpi
        return x, y, dpi

    def check_pictures(self, screen, origin, dpi, form, client_width=None):
        ox, oy = origin
        places = game_places(client_width, dpi) if form == "game" else {}
        for p in pictures(form):
            if p["name"] == "LauncherSkin":
                continue
            if form == "game" and p["name"] == "BarFullButton":
                continue  # the toggle shows its other picture in full size
            x, y, w, h = places[p["name"]] if form == "game" else scale_rect(p["place"], dpi)
            crop = screen.crop((ox + x, oy + y, ox + x + w, oy + y + h))
            diff = mean_difference(crop, artwork(p["name"], dpi, (w, h)))
            self.expect(diff <= PICTURE_TOLERANCE, f"{p['name']} on screen at {ox + x},{oy + y} {w}x{h} "
                                                   f"(differs by {diff:.1f})")

    def check_skin(self, screen, origin, dpi):
        ox, oy = origin
        w, h = scale(1200, dpi), scale(700, dpi)
        skin = artwork("LauncherSkin", dpi, (w, h))
        # Only where the skin is opaque and no control of the launcher lies over it.
        for p in list(pictures("launcher")) + [{"name": "LauncherPage", "place": place_of("LauncherPage")}]:
            if p["name"] == "LauncherSkin":
                continue
            x, y, cw, ch = scale_rect(p["place"], dpi)
            skin.paste((0, 0, 0, 0), (x, y, x + cw, y + ch))
        diff = mean_difference(screen.crop((ox, oy, ox + w, oy + h)), skin)
        self.expect(diff <= PICTURE_TOLERANCE, f"the skin on screen (differs by {diff:.1f})")

    def check_page(self, screen, origin, dpi):
        ox, oy = origin
        x, y, w, h = scale_rect(place_of("LauncherPage"), dpi)
        page = screen.crop((ox + x + 3, oy + y + 3, ox + x + w - 3, oy + y + h - 3))
        skin = artwork("LauncherSkin", dpi, (scale(1200, dpi), scale(700, dpi))).crop((x + 3, y + 3, x + w - 3, y + h - 3))
        # The skin as it would show there over a black screen.
        skin = Image.alpha_composite(Image.new("RGBA", skin.size, (0, 0, 0, 255)), skin)
        self.expect(mean_difference(page, skin) > 3 * PICTURE_TOLERANCE, "the page area shows a page, not the skin")
        self.expect(key_colour_pixels(page) == 0, "the page area shows no colour key")
        if self.case.shell == "windows":
            # Wine has no HTML engine: the control shows its own blank page.
            white = sum(1 for px in page.getdata() if min(px) >= 245)
            self.expect(white >= 0.9 * page.width * page.height, "the page area is the control's blank page")
        else:
            # The demo portal's page: its dark blue ground (#10243a to #1d4a6b) with light text on it.
            r, g, b = (sum(band.getdata()) / (page.width * page.height) for band in page.split())
            self.expect(b > r + 20 and b > 40, f"the page area shows the demo portal's page (mean {r:.0f},{g:.0f},{b:.0f})")

    def check_hover(self, display, origin, dpi, form):
        ox, oy = origin
        for p in pictures(form):
            if "highlighted" not in p:
                continue
            x, y, w, h = scale_rect(p["place"], dpi)
            centre = (ox + x + w // 2, oy + y + h // 2)
            plain, highlighted = artwork(p["name"], dpi, (w, h)), artwork(p["highlighted"], dpi, (w, h))
            if mean_difference(plain.convert("RGBA"), highlighted) < 4:
                continue  # twins that look alike tell nothing
            display.move_mouse(*centre)
            crop = display.screenshot().crop((ox + x, oy + y, ox + x + w, oy + y + h))
            to_hl, to_plain = mean_difference(crop, highlighted), mean_difference(crop, plain)
            self.expect(to_hl <= PICTURE_TOLERANCE and to_hl < to_plain,
                        f"hovering {p['name']} shows {p['highlighted']} ({to_hl:.1f} against {to_plain:.1f})")
            display.move_mouse(2, display.height - 2)
            crop = display.screenshot().crop((ox + x, oy + y, ox + x + w, oy + y + h))
            to_hl, to_plain = mean_difference(crop, highlighted), mean_difference(crop, plain)
            self.expect(to_plain <= PICTURE_TOLERANCE and to_plain < to_hl,
                        f"leaving {p['name']} shows it plain again ({to_plain:.1f} against {to_hl:.1f})")

    def check_clicks(self, display, program, origin, dpi):
        ox, oy = origin

        def centre(name):
            x, y, w, h = scale_rect(place_of(name), dpi)
            return ox + x + w // 2, oy + y + h // 2

        def wait(condition, seconds=20):
            deadline = time.time() + seconds
            while time.time() < deadline:
                if condition():
                    return True
                time.sleep(0.3)
            return False

        # The four portal buttons open their pages in the default browser.
        for name in ("GameSiteButton", "PaymentButton", "CommunityButton", "ServiceButton"):
            before = read_lines(program.opened)
            display.click(*centre(name))
            self.expect(wait(lambda: len(read_lines(program.opened)) > len(before)),
                        f"a click on {name} opens a page in the default browser")
        # Back home loads the portal's home page again.
        before = home_requests()
        display.click(*centre("HomeButton"))
        self.expect(wait(lambda: home_requests() > before), "a click on HomeButton loads the home page again")
        # Clearing the cache and quitting ask first; the question is declined.
        for name in ("ClearCacheButton", "QuitButton"):
            display.click(*centre(name))
            asked = wait(program.dialog_up)
            self.expect(asked, f"a click on {name} asks the player")
            if asked:
                display.xdotool("key", "Escape")
                wait(lambda: not program.dialog_up(), 10)
        # Minimising takes the launcher off the screen.
        display.click(*centre("MinimiseButton"))
        self.expect(wait(lambda: not [w for w in display.windows(CAPTION) if w[2] >= 300], 10),
                    "a click on MinimiseButton takes the launcher off the screen")

    def execute(self, display):
        case = self.case
        program = SHELLS[case.shell](display, case.dpi, key="ABC123" if case.window == "game" else None)
        try:
            if case.window == "game":
                rect = program.game_window()
                time.sleep(4)
                x, y, dpi = rect[0], rect[1], case.dpi
                screen = display.screenshot()
                if case.shell == "linux":
                    # The engine's first frame of the game page: later where its sound finds no server to
                    # play on (the engine tries each in turn), as on this display.
                    page = (x, y + scale(place_of("TitleBar")[3], dpi), x + rect[2], y + rect[3])
                    deadline = time.time() + 20
                    while unpainted(screen.crop(page)) and time.time() < deadline:
                        time.sleep(0.5)
                        screen = display.screenshot()
                if "pictures" in case.checks:
                    self.check_pictures(screen, (x, y), dpi, "game", rect[2])
            else:
                rect = program.launcher()
                time.sleep(4)  # the page loads
                x, y, dpi = self.layout(rect, (1200, 700))
                print(f"  launcher at {x},{y}, {rect[2]}x{rect[3]}, laid out at {dpi} DPI", flush=True)
                screen = display.screenshot()
                if "pictures" in case.checks:
                    self.check_skin(screen, (x, y), dpi)
                    self.check_pictures(screen, (x, y), dpi, "launcher")
                if "page" in case.checks:
                    self.check_page(screen, (x, y), dpi)
                if "fits" in case.checks:
                    self.expect(x >= 0 and y >= 0 and x + rect[2] <= display.width and y + rect[3] <= display.height,
                                f"the whole launcher is on the {display.width}x{display.height} screen")
                    self.check_pictures(screen, (x, y), dpi, "launcher")
            keyed = key_colour_pixels(screen)
            self.expect(keyed == 0, f"no colour-key pixels on screen ({keyed})")
            screen.save(os.path.join(OUT, case.name + ".png"))
            if case.doc:
                # The page: the portal's, which may move (the demo's game animates); the rest is the program's.
                if case.window == "game":
                    page = (x, y + scale(place_of("TitleBar")[3], dpi), x + rect[2], y + rect[3])
                else:
                    px, py, pw, ph = scale_rect(place_of("LauncherPage"), dpi)
                    page = (x + px, y + py, x + px + pw, y + py + ph)
                if case.doc_crop:
                    self.check_doc(screen.crop((x, y, x + rect[2], y + rect[3])),
                                   (page[0] - x, page[1] - y, page[2] - x, page[3] - y))
                else:
                    self.check_doc(screen, page)
            if "popup" in case.checks:
                self.check_popup(display, program, rect, dpi)
            if "hover" in case.checks:
                self.check_hover(display, (x, y), dpi, "launcher")
            if "clicks" in case.checks:
                self.check_clicks(display, program, (x, y), dpi)
        finally:
            program.close()

    def check_popup(self, display, program, rect, dpi):
        """The game page's payment button opens the portal's payment page in a window of the program:
        on the screen, the size the page asked for (520x360), centred on the game window's monitor,
        showing the page."""
        x, y, w, h = rect
        # Into the page (its scene), then the keyboard to its third control, the payment button.
        display.click(x + w // 2, y + scale(place_of("TitleBar")[3], dpi) + 150)
        for _ in range(3):
            display.xdotool("key", "Tab")
        display.xdotool("key", "Return")
        try:
            px, py, pw, ph = display.wait_for_window(100, "^儲值中心$", timeout=20)
        except AssertionError as e:
            self.expect(False, str(e))
            return
        time.sleep(2)  # the page paints
        self.expect((pw, ph) == (520, 360), f"the payment window is the size its page asked for ({pw}x{ph})")
        centre = (px + pw // 2, py + ph // 2)
        self.expect(abs(centre[0] - display.width // 2) <= 40 and abs(centre[1] - display.height // 2) <= 40,
                    f"the payment window is centred on the screen (its centre at {centre[0]},{centre[1]})")
        page = display.screenshot().crop((px + 3, py + 3, px + pw - 3, py + ph - 3))
        r, g, b = (sum(band.getdata()) / (page.width * page.height) for band in page.split())
        self.expect(b > r + 20 and b > 40, f"the payment window shows the portal's page (mean {r:.0f},{g:.0f},{b:.0f})")
        self.expect(not program.dialog_up(), "no question on the way")

    def check_doc(self, picture, page):
        path = os.path.join(ROOT, self.case.doc)
        if self.update_docs:
            picture.save(path, optimize=True)
            print(f"  wrote {self.case.doc}")
            return
        if not os.path.exists(path):
            self.expect(False, f"{self.case.doc} exists (tools/screenshots makes it)")
            return
        doc = Image.open(path).convert("RGB")
        if doc.size != picture.size:
            self.expect(False, f"{self.case.doc} is {doc.size}, the screen today {picture.size}: run tools/screenshots")
            return
        keyed = key_colour_pixels(doc)
        self.expect(keyed == 0, f"{self.case.doc} shows no colour-key pixels ({keyed})")
        diff = ImageChops.difference(doc, picture).convert("L").point(lambda v: 255 if v > 48 else 0)
        in_page = Image.new("L", picture.size, 0)
        in_page.paste(255, page)
        for name, mask, allowed in (("its own drawing", ImageChops.invert(in_page), DOC_PIXEL_SHARE),
                                    ("the page", in_page, DOC_PAGE_SHARE)):
            stat = ImageStat.Stat(diff, mask)
            share = stat.sum[0] / 255 / max(stat.count[0], 1)
            self.expect(share <= allowed, f"{self.case.doc} shows {name} as the program shows it today "
                                          f"({share:.2%} of those pixels differ; tools/screenshots makes it anew)")


def unpainted(area):
    """Nothing but the toolkit's plain window ground (GTK's #f6f5f4): the page has drawn nothing yet."""
    return all(abs(low - ground) <= 2 and abs(high - ground) <= 2
               for (low, high), ground in zip(area.getextrema(), (0xf6, 0xf5, 0xf4)))


def read_lines(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def home_requests():
    """How often the demo portal has served the launcher's home page."""
    with open(os.path.join(ROOT, "build", "linux" if not os.path.exists(WindowsShell.build) else "windows",
                           "portal-hosts.txt")) as f:
        www = f.read().split()[0]
    log = json.load(urllib.request.urlopen(f"http://{www}/_test/log", timeout=5))
    return sum(1 for entry in log if entry.get("path", "").startswith("/mini/index/"))


CASES = [
    Case("windows-96", "windows", (1366, 768), 96, checks=["pictures", "page", "hover", "clicks"],
         doc="docs/launcher.png"),
    Case("windows-144", "windows", (1920, 1080), 144, checks=["pictures", "page"], doc="docs/launcher-150.png",
         doc_crop=True),
    Case("windows-1024", "windows", (1024, 768), 96, checks=["fits"]),
    Case("windows-game-96", "windows", (1366, 768), 96, window="game", checks=["pictures"],
         doc="docs/game-window.png"),
    Case("windows-game-144", "windows", (1920, 1080), 144, window="game", checks=["pictures"]),
    Case("linux-96", "linux", (1366, 768), 96, checks=["pictures", "page", "hover", "clicks"],
         doc="docs/linux-launcher.png"),
    # GTK scales windows by whole factors only: the Linux launcher's finer case is GDK_SCALE=2.
    Case("linux-192", "linux", (2732, 1536), 192, checks=["pictures", "page"]),
    Case("linux-1024", "linux", (1024, 768), 96, checks=["fits"]),
    Case("linux-game-96", "linux", (1366, 768), 96, window="game", checks=["pictures", "popup"],
         doc="docs/linux-game-window.png"),
]


def main(argv):
    update_docs = "--update-docs" in argv
    names = [a for a in argv if not a.startswith("--")]
    cases = [c for c in CASES if (not names or any(c.name.startswith(n) for n in names)) and
             (c.doc or not update_docs)]
    os.makedirs(OUT, exist_ok=True)
    failed = []
    prefixes = set()
    for case in cases:
        print(f"{case.name}: {case.shell}, {case.screen[0]}x{case.screen[1]} at {case.dpi} DPI", flush=True)
        if case.shell not in prefixes:
            SHELLS[case.shell].make_prefix()
            prefixes.add(case.shell)
        display = Display(*case.screen, SHELLS[case.shell].manager)
        run_ = Run(case, update_docs)
        try:
            run_.execute(display)
        except AssertionError as e:
            run_.expect(False, str(e))
        finally:
            display.close()
        if run_.failures:
            failed.append(case.name)
    print("screen tests: " + ("all passed" if not failed else "FAILED: " + ", ".join(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
