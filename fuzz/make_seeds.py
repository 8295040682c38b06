#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora and dictionaries: small hand-made
inputs, one file each, in OUT/<target>/, and OUT/<target>.dict.
Usage: make_seeds.py OUT"""
import os
import sys


def head(name):
    # The targets that take an object name read its length from the first byte.
    return bytes([len(name)]) + name


MAYA_LINES = [
    b'\tsetAttr ".vt[5:5]" -type "float3" 0 1 2;\n',
    b'\tsetAttr ".pt[a:a]" 0 0 0;\n',
    b'\tsetAttr ".ics" -type "componentList" 2 "f[5:5]" "f[7:9]";\n',
    b'\tsetAttr ".vt[5:5]" -type "string" "a]b:c";\n',
    b'\tsetAttr ".a[1[2:1]";\n',
    b'\tsetAttr -s 8 ".vt[0:7]";\n',
    b'\tsetAttr ".vt[05:5]";\n',
    b'\tsetAttr ".uvst[0].uvsp[5:5]" -type "float2" 0 1;\n',
    b'\tsetAttr ".ftn" -type "string" "C:/maps/skin.png";\n',
    b'\tsetAttr "ns:body.vt[5:5]" 0 1 2;\n',
    b'\tsetAttr ".a[b:b:c]";\n',
    b'\t\t 1 2 3 ".vt[5:5]"\n',
]

SEEDS = {
    'maya_fixup': [
        b''.join(MAYA_LINES),
        b'createNode mesh -n "CubeShape";\n' + MAYA_LINES[0] + b'\tsetAttr ".v" 1.#QNAN 1.#QNAN0;\n',
        b'.#Q.#QNANNAN\n.#qnan\n',
        b'setAttr ".vt[5:5]";',
        b'',
    ] + MAYA_LINES,
    'rename_groups': [
        head(b'Cube') + b'v 1\ng a\nf 1\n',
        head(b'C') + b'g a\nv 1\ng b\ng a\n',
        head(b'C') + b'g a\ng C_1\ng C_2\n',
        head(b'a g b') + b'g x\ng b_1\n',
        head(b'') + b'g\ng \ngx a\ng1 a\n',
        head(b'C') + b'g\ta\ng\x0bb\ng\x1cc\ng\xc2\xa0d\ng\xe2\x80\x83e\ng\xe3\x80\x80f\ng\xc2\x80h\n',
        head(b'C') + b'# g a\ng a\ng x g a\ng b',
        head(b'part{1}') + b'g a\n',
        # Steps that act on lines earlier steps made, in a chain and reaching
        # back into the line's start.
        head(b'C') + b'g a\ng C_1\ng C_2\ng C_3\nx g q g a\ng q g C_1\ng x g C_4\n',
        head(b'a g b') + b'g a\ng b_1\ng a g b_2\ng g b_1\n',
        # A long line full of "g" and blanks among a few group lines.
        head(b'C') + b'g a\ng b\n' + b'g ' * 300 + b'\n' + b'g \t' * 100 + b'g a\ng c\n',
    ],
    'obj_text': [
        head(b'Cube') + b'# Cube\nmtllib exported.mtl\ng default\nusemtl defaultMat\nv 0 0 0\nf 1 2 3\n',
        head(b'Cube') + b'g Cube\nmtllib Cube.mtl\nmtllib cube.mtl\nusemtl defaultMat\ng other\nusemtl defaultMat',
        head(b'my part') + b'#my  cube#2.001\ng a b c\n#mtllib my part.mtl\nmtllib my part.mtl \n',
        head(b'') + b'no hash\ng \nmtllib .mtl\n',
        head(b'W') + b'#W\xc3\xbcrfel \xe7\xab\x8b\ng a\n',
        head(b'C') + b'#C\r\ng a\r\ng C_1\r\n' + b'g ' * 300 + b'\r\nmtllib exported.mtl\r\ng a',
        head(b'g C') + b'g x\nmtllib g C.mtl\ng C.mtl\ng g C_1\n',
    ],
    'command_text': [
        b'VQ_ObjExport',
        b'VQ_ObjExport\r\n',
        b'\r\n \tVQ_MayaExport \t\r\n\r\n',
        b'\n\t  QuillmereCleanup\n',
        b'VQ_ExportCleanup #remark\n',
        b'vq_objexport\n',
        b'VQ_MayaMultiExport\nVQ_ObjMultiExport\n',
        b'\xef\xbb\xbfVQ_ObjExport',
        b'VQ_ObjExport\x00',
        b'\rVQ_ObjMultiExport\r',
        b'VQ_ObjExport\xc3',
        b'\xc0\x80\xed\xa0\x80\xf4\x90\x80\x80\xe2\x82\xac\xf0\x9f\x98\x80',
        b'',
    ],
}

OBJ = [
    b'o Cube\r\nv 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nvt 0 0\r\nf 1 2 3\r\n',
    b'o Cube\nv 0 0 0\nv 1 0 0\nf 1 2 3',
    b'v 0 0 0\nv 1 1 1\n',
    b'o a\n#MRGB ffffffff\nv 0 0 0\n',
    b'#MRGB ffffffff\nv 0 0 0\nv 1 1 1\n',
    b'o a\nv 0 0 0\n\x00\nv 1 1 1\n',
    b'o a\nv 0 0 0\r\n\r\n#Quillmere - Vertex Color\r\n\r\n#MRGB ffffffff\r\nf 1\n',
    b'\n#Quillmere - Vertex Color\n',
    b'x\n#Quillmere - Vertex Color',
    b'o a\n' + b'v 0 0 0\n' * 65,
    b'no vertex\n',
    b'',
]
SEEDS['colour_block'] = OBJ
SEEDS['colour_files'] = OBJ

DICTS = {
    'maya_fixup': [b'setAttr', b'.#QNAN', b'[', b']', b':', b'\n', b'.vt[', b'5:5]'],
    'rename_groups': [b'g ', b'\ng ', b'\n', b'_1', b'_2', b'g\t', b'\xc2\xa0', b'\xe2\x80\x83', b'\xe2\x80\x8b', b'#'],
    'obj_text': [b'g ', b'\ng ', b'\n', b'#', b'_1', b'mtllib exported.mtl\n', b'usemtl defaultMat\n',
                 b'mtllib ', b'.mtl\n'],
    'command_text': [b'VQ_ExportCleanup', b'VQ_MayaExport', b'VQ_MayaMultiExport', b'VQ_ObjExport',
                     b'VQ_ObjMultiExport', b'QuillmereCleanup', b'\r\n', b'\xef\xbb\xbf', b'\xed\xa0\x80',
                     b'\xf4\x90\x80\x80', b'\xc0\x80', b'\xe0\x9f\xbf'],
    'colour_block': [b'\nv ', b'\n#MRGB', b'\n#Quillmere - Vertex Color', b'\r\n', b'\x00'],
}
DICTS['colour_files'] = DICTS['colour_block']


def dict_entry(token):
    return '"' + ''.join(chr(b) if 0x20 <= b < 0x7f and b not in b'"\\' else '\\x%02x' % b for b in token) + '"'


def main():
    out = sys.argv[1]
    for target, seeds in SEEDS.items():
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        for number, seed in enumerate(seeds):
            with open(os.path.join(folder, 'seed-%02d' % number), 'wb') as f:
                f.write(seed)
        with open(os.path.join(out, target + '.dict'), 'w') as f:
            f.write(''.join(dict_entry(token) + '\n' for token in DICTS[target]))


if __name__ == '__main__':
    main()
