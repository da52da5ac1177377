"""The artwork's layout table, res/artwork.json: standard library only, so the build can read it."""
import json
import os

# The program's icon as pictures of their own, for desktop entries and window lists: AppIcon<size>.
APP_ICON_SIZES = (48, 128, 256)


def app_icon_name(size):
    return "AppIcon%d" % size

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
TABLE = os.path.join(ROOT, "res", "artwork.json")
FORMS = ("launcher", "game")


class LayoutError(Exception):
    pass


def _bounds(entry, key, count):
    value = entry.get(key)
    if not (isinstance(value, list) and len(value) == count and all(type(v) is int for v in value)):
        raise LayoutError("%s: %s must be %d whole numbers" % (entry.get("name"), key, count))
    if any(v <= 0 for v in value[-2:]):
        raise LayoutError("%s: %s has no area" % (entry["name"], key))
    return tuple(value)


def _rgb(entry):
    value = entry.get("rgb")
    if not (isinstance(value, list) and len(value) == 3 and all(type(v) is int and 0 <= v <= 255 for v in value)):
        raise LayoutError("%s: rgb must be three whole numbers from 0 to 255" % entry.get("name"))
    return tuple(value)


class Layout:
    """The pictures in the table's order, each with its highlighted twin where it has one, the places
    of the forms' other controls, and the forms' sizes, colours and fonts."""

    def __init__(self, table):
        self.scales = tuple(table.get("scales", ()))
        if not self.scales or self.scales[0] != 100 or list(self.scales) != sorted(set(self.scales)):
            raise LayoutError("scales must rise from 100")
        self.pictures = []  # one entry a picture, a twin as an entry of its own
        self.pairs = []     # (plain, highlighted) names
        self.places = []
        self.sizes = []    # a form's sizes: {"name", "form", "size"}
        self.colours = []  # {"name", "form", "rgb"}
        self.fonts = []    # {"name", "form", "family", "height", "rgb"}
        seen = set()

        def claim(name):
            if not (isinstance(name, str) and name.isidentifier() and name.isascii()):
                raise LayoutError("%r is not a picture name" % (name,))
            if name in seen:
                raise LayoutError("%s is named twice" % name)
            seen.add(name)

        for entry in table.get("pictures", ()):
            claim(entry.get("name"))
            if entry.get("form") not in FORMS:
                raise LayoutError("%s: form must be one of %s" % (entry["name"], ", ".join(FORMS)))
            if type(entry.get("alpha")) is not bool:
                raise LayoutError("%s: alpha must be true or false" % entry["name"])
            # Scales the programs make by resampling the next finer drawing instead of carrying
            # them, where that is all but the same picture (make-artwork checks how close).
            derived = entry.get("derived", [])
            if not (isinstance(derived, list) and all(v in self.scales[1:-1] for v in derived)):
                raise LayoutError("%s: derived must list scales between the first and the last" % entry["name"])
            picture = {"name": entry["name"], "form": entry["form"], "place": _bounds(entry, "place", 4),
                       "size": _bounds(entry, "size", 2), "alpha": entry["alpha"],
                       "shows": entry.get("shows", ""), "derived": tuple(derived)}
            self.pictures.append(picture)
            twin = entry.get("highlighted")
            if twin is not None:
                claim(twin)
                self.pictures.append(dict(picture, name=twin, plain=entry["name"]))
                self.pairs.append((entry["name"], twin))
        for entry in table.get("places", ()):
            claim(entry.get("name"))
            if entry.get("form") not in FORMS:
                raise LayoutError("%s: form must be one of %s" % (entry["name"], ", ".join(FORMS)))
            self.places.append({"name": entry["name"], "form": entry["form"],
                                "place": _bounds(entry, "place", 4)})
        for key, target in (("sizes", self.sizes), ("colours", self.colours), ("fonts", self.fonts)):
            for entry in table.get(key, ()):
                claim(entry.get("name"))
                if entry.get("form") not in FORMS:
                    raise LayoutError("%s: form must be one of %s" % (entry["name"], ", ".join(FORMS)))
                item = {"name": entry["name"], "form": entry["form"]}
                if key == "sizes":
                    item["size"] = _bounds(entry, "size", 2)
                else:
                    item["rgb"] = _rgb(entry)
                if key == "fonts":
                    family, height = entry.get("family"), entry.get("height")
                    if not (isinstance(family, str) and family and family.isascii() and family.isprintable()
                            and '"' not in family and "\\" not in family):
                        raise LayoutError("%s: family must be a plain font name" % entry["name"])
                    if not (type(height) is int and height > 0):
                        raise LayoutError("%s: height must be a whole number of pixels" % entry["name"])
                    item.update(family=family, height=height)
                target.append(item)
        if not self.pictures:
            raise LayoutError("no pictures")
        self._by_name = {p["name"]: p for p in self.pictures + self.places + self.sizes + self.colours + self.fonts}

    def __getitem__(self, name):
        return self._by_name[name]

    def drawn_scales(self, picture):
        """The scales a picture is drawn and carried at: all but those the programs derive."""
        return [percent for percent in self.scales if percent not in picture["derived"]]

    def files(self):
        """Every picture file NAME or NAME_<percent>, by name and then by scale."""
        return [suffixed(p["name"], percent) for p in sorted(self.pictures, key=lambda p: p["name"])
                for percent in self.drawn_scales(p)]


def suffixed(name, percent):
    return name if percent == 100 else "%s_%d" % (name, percent)


def load(path=TABLE):
    try:
        with open(path, encoding="utf-8") as fh:
            table = json.load(fh)
    except (OSError, ValueError) as e:
        raise LayoutError("%s: %s" % (path, e))
    if not isinstance(table, dict):
        raise LayoutError("%s: not a table" % path)
    return Layout(table)
