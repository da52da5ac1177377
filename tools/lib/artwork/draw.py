"""Every picture of the layout table at the current scale. The table gives the names, sizes and kinds;
what each shows beyond its kind (a caption, a glyph) is kept here, keyed by name."""
from .buttons import wide_button, window_button
from .common import LAYOUT, sc
from .icon import emblem
from .skin import skin
from .titlebar import bar_text_button, bar_window_button, title_bar_bg

CAPTIONS = {
    "GameSiteButton": "官方網站", "PaymentButton": "儲值中心", "ServiceButton": "客服中心",
    "CommunityButton": "遊戲社群", "HomeButton": "返回首頁", "ClearCacheButton": "清除快取",
    "BarPaymentButton": "儲值", "BarCommunityButton": "社群", "BarServiceButton": "客服",
    "BarClearCacheButton": "清理", "BarRefreshButton": "刷新",
}
# glyph, and whether the highlight warns (the launcher's close button turns red)
GLYPHS = {
    "MinimiseButton": ("min", False), "QuitButton": ("close", True),
    "BarBossKeyButton": ("boss", False), "BarMinimiseButton": ("min", False), "BarNormalButton": ("restore", False),
    "BarFullButton": ("max", False), "BarCloseButton": ("close", False),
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
