"""Every picture of the layout table at the current scale. The table gives the names, sizes and kinds;
what each shows beyond its kind (a caption, a glyph) is kept here, keyed by name."""
from .buttons import wide_button, window_button
from .common import LAYOUT, sc
from .icon import emblem
from .skin import skin
from .titlebar import bar_text_button, bar_window_button, title_bar_bg

CAPTIONS = {
    "OffWebSetBtn": "官方網站", "PayWebButton": "儲值中心", "CustCtrBtn": "客服中心", "GameWebBtn": "遊戲社群",
    "BackHomeBtn": "返回首頁", "ClearCacheBtn": "清除快取",
    "PayBtn": "儲值", "ComBtn": "社群", "SerBtn": "客服", "ClearBtn": "清理", "RufBtn": "刷新",
}
# glyph, and whether the highlight warns (the launcher's close button turns red)
GLYPHS = {
    "MinimizeButtonImage": ("min", False), "CloseButtonImage": ("close", True),
    "BossKeyImage": ("boss", False), "MinImage": ("min", False), "NormalImage": ("restore", False),
    "NmlFullImage": ("max", False), "CloseImage": ("close", False),
}


def draw(picture):
    """One picture of the table (a highlighted twin has "plain", its plain picture's name)."""
    plain = picture.get("plain", picture["name"])
    hot = "plain" in picture
    w, h = picture["size"]
    shows = picture["shows"]
    if shows == "skin":
        return skin()
    if shows == "wide button":
        return wide_button(w, h, CAPTIONS[plain], hot)
    if shows == "small button":
        return wide_button(w, h, CAPTIONS[plain], hot, small=True)
    if shows == "window button":
        glyph, danger = GLYPHS[plain]
        return window_button(w, h, glyph, hot, danger) if hot else window_button(w, h, glyph, False)
    if shows == "title bar":
        return title_bar_bg()
    if shows == "emblem":
        return emblem(sc(w))
    if shows == "bar text button":
        return bar_text_button(w, h, CAPTIONS[plain], hot)
    if shows == "bar window button":
        return bar_window_button(w, h, GLYPHS[plain][0], hot)
    raise ValueError("%s: nothing draws %r" % (picture["name"], shows))


def build():
    """Draws every picture at the current scale; returns {name: (image, mode)}."""
    return {p["name"]: (draw(p), "RGBA" if p["alpha"] else "RGB") for p in LAYOUT.pictures}
