"""The artwork of the launcher: its layout table (layout), the generator of the build's files from it
(gen_layout) and the drawing of every picture (the other modules, which need python3-pil)."""
