#!/usr/bin/env bash
# Regenerates resources/fonts/lanye-micro-hei.ttf: the glyphs of the Chinese characters in
# the program's own texts (the .ui forms and the string literals of its sources), cut from
# WenQuanYi Micro Hei, so that the first paint reads a small font from memory instead of
# paging in a 5 MiB collection. Run it again whenever a text gains a character.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --for run python3-fonttools
source_font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
/usr/bin/python3 - "$source_font" resources/fonts/lanye-micro-hei.ttf <<'PY'
import glob, re, sys
from fontTools import subset
from fontTools.ttLib import TTCollection

def is_cjk(c):
    code = ord(c)
    return (0x2E80 <= code <= 0x9FFF or 0xF900 <= code <= 0xFAFF or
            0xFE30 <= code <= 0xFE4F or 0xFF00 <= code <= 0xFFEF)

texts = []
for path in sorted(glob.glob("resources/*.ui")):
    texts.append(open(path, encoding="utf-8").read())
literal = re.compile(r'"(?:[^"\\\n]|\\.)*"')
for folder in ("platform", "dialogs", "settings", "photo", "camera", "shell"):
    for path in sorted(glob.glob(folder + "/**/*.cpp", recursive=True)):
        texts += literal.findall(open(path, encoding="utf-8").read())
characters = sorted({c for text in texts for c in text if is_cjk(c)})

# The source's own timestamp is kept, so that the same texts give the same file.
font = TTCollection(sys.argv[1], recalcTimestamp=False).fonts[0]  # not the Mono face
options = subset.Options()
options.name_IDs = [0, 7, 13, 14]  # copyright, trademark, licence: renamed below
options.name_languages = [0x409]
subsetter = subset.Subsetter(options)
subsetter.populate(unicodes=[ord(c) for c in characters])
subsetter.subset(font)

# A modified font goes under its own name; a distinct family also keeps the system's full
# font reachable as the fallback for every character that is not in here.
family = "Lanye Micro Hei"
name = font["name"]
for name_id, value in ((1, family), (2, "Regular"), (3, family + " subset"), (4, family),
                       (6, family.replace(" ", "") + "-Regular")):
    name.setName(value, name_id, 3, 1, 0x409)
font.save(sys.argv[2])
print(f"{len(characters)} characters: {''.join(characters)}")
PY
