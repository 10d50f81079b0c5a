#!/usr/bin/env python3
"""Regenerates the bundled sample tapes (samples/) and the tape fixtures (tests/data/).

The programs on them are written here: a BASIC program with colour and cursor control codes,
and a machine-code program started by a one-line SYS program. The tapes are recorded with
dorvane-tapencode (turbo-tape.tap as Turbo Tape 250), and each fixture's report is written by the stand-in console dorvane as a
golden file beside it (<fixture>.dvreport.txt).

usage: tools/make_samples.py BUILD_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SAMPLES = os.path.join(ROOT, "samples")
DATA = os.path.join(ROOT, "tests", "data")

# CBM BASIC V2 tokens used by the programs below.
TOKENS = {
    "END": 0x80, "FOR": 0x81, "NEXT": 0x82, "GOTO": 0x89, "REM": 0x8F, "POKE": 0x97,
    "PRINT": 0x99, "SYS": 0x9E, "TO": 0xA4, "STEP": 0xA9, "CHR$": 0xC7,
}

# Control codes written as {name} inside strings.
CONTROLS = {
    "clr": 0x93, "home": 0x13, "down": 0x11, "right": 0x1D, "rvs on": 0x12, "rvs off": 0x92,
    "wht": 0x05, "red": 0x1C, "cyn": 0x9F, "yel": 0x9E, "grn": 0x1E, "lblu": 0x9A,
}


def petscii(text):
    """ASCII text with {control} names to PETSCII bytes (letters as upper case)."""
    out = bytearray()
    i = 0
    while i < len(text):
        if text[i] == "{":
            end = text.index("}", i)
            out.append(CONTROLS[text[i + 1:end]])
            i = end + 1
            continue
        out.append(ord(text[i].upper()))
        i += 1
    return bytes(out)


def tokenize_line(text):
    """One BASIC line without its number: keywords outside strings become tokens."""
    out = bytearray()
    i = 0
    in_string = False
    while i < len(text):
        c = text[i]
        if c == '"':
            in_string = not in_string
            out.append(ord(c))
            i += 1
            continue
        if in_string:
            if c == "{":
                end = text.index("}", i)
                out += petscii(text[i:end + 1])
                i = end + 1
            else:
                out += petscii(c)
                i += 1
            continue
        for word in sorted(TOKENS, key=len, reverse=True):
            if text.startswith(word, i):
                out.append(TOKENS[word])
                i += len(word)
                if word == "REM":
                    out += petscii(text[i:])
                    i = len(text)
                break
        else:
            out += petscii(c)
            i += 1
    return bytes(out)


def basic_program(lines, load=0x0801):
    """A PRG file of BASIC lines given as (number, text)."""
    body = bytearray()
    address = load
    for number, text in lines:
        code = tokenize_line(text)
        address += 2 + 2 + len(code) + 1
        body += bytes([address & 0xFF, address >> 8, number & 0xFF, number >> 8]) + code + b"\x00"
    body += b"\x00\x00"
    return bytes([load & 0xFF, load >> 8]) + bytes(body)


def sys_demo():
    """10 SYS2061, then code that prints a message through CHROUT and flashes the border."""
    starter = basic_program([(10, "SYS2061")])
    code_start = 0x0801 + len(starter) - 2
    assert code_start == 2061, code_start
    message = petscii("{clr}{wht}HELLO FROM DORVANE!\r{yel}PRESS ANY KEY\r") + b"\x00"
    msg = code_start + 33
    code = bytes([
        0xA2, 0x00,                          # LDX #$00
        0xBD, msg & 0xFF, msg >> 8,          # loop: LDA msg,X
        0xF0, 0x06,                          # BEQ wait
        0x20, 0xD2, 0xFF,                    # JSR $FFD2 (CHROUT)
        0xE8,                                # INX
        0xD0, 0xF5,                          # BNE loop
        0xEE, 0x20, 0xD0,                    # wait: INC $D020
        0x20, 0xE4, 0xFF,                    # JSR $FFE4 (GETIN)
        0xF0, 0xF8,                          # BEQ wait
        0xA9, 0x0E,                          # LDA #$0E
        0x8D, 0x20, 0xD0,                    # STA $D020
        0xA9, 0x06,                          # LDA #$06
        0x8D, 0x21, 0xD0,                    # STA $D021
        0x60,                                # RTS
        0xEA,                                # NOP (the message follows)
    ])
    assert len(code) == 33
    return starter + code + message


HELLO_BASIC = basic_program([
    (10, 'REM DORVANE FRONT END SAMPLE'),
    (20, 'PRINT "{clr}{wht}DORVANE {red}C{yel}O{grn}L{lblu}O{cyn}U{wht}RS"'),
    (30, 'PRINT "{down}{rvs on} TAPE TEST OK {rvs off}"'),
    (40, 'FOR I=1 TO 15 : POKE 53280,I : NEXT I'),
    (50, 'PRINT "{down}{right}{right}LOADED FROM TAPE"'),
    (60, 'GOTO 40'),
])

TINY = bytes([0x00, 0xC0]) + bytes(range(1, 33))      # 32 bytes at $C000
SECOND = bytes([0x00, 0xC1]) + bytes(range(100, 116))  # 16 bytes at $C100, right after the next


def encode(tapencode, output, args):
    subprocess.run([tapencode, "-o", output] + args, check=True)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    tapencode = os.path.join(build, "tools", "dorvane-tapencode")
    dorvane = os.path.join(build, "tools", "dorvane")

    os.makedirs(SAMPLES, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        hello = os.path.join(SAMPLES, "hello-basic.prg")
        sysdemo = os.path.join(SAMPLES, "sys-demo.prg")
        write(hello, HELLO_BASIC)
        write(sysdemo, sys_demo())
        tiny = os.path.join(tmp, "tiny.prg")
        second = os.path.join(tmp, "second.prg")
        write(tiny, TINY)
        write(second, SECOND)

        # Samples: what a new user attaches first.
        encode(tapencode, os.path.join(SAMPLES, "hello-basic.tap"), ["--name", "HELLO", hello])
        encode(tapencode, os.path.join(SAMPLES, "sys-demo.tap"), ["-v", "0", "--name", "SYS DEMO", sysdemo])
        encode(tapencode, os.path.join(SAMPLES, "hello-basic.dmp"), ["--dmp", "--name", "HELLO", hello])
        encode(tapencode, os.path.join(SAMPLES, "damaged-copies.tap"), [
            "--name", "HELLO", "--flip", "data-first:20:3", "--noise", "400", hello,
            "--name", "SYS DEMO", "--flip", "data-repeat:40:6", sysdemo])
        encode(tapencode, os.path.join(SAMPLES, "turbo-tape.tap"), [
            "--turbo", "--name", "TURBO HELLO", hello, "--turbo", "--name", "TURBO SYS", sysdemo])

        # Fixtures, each showing one thing.
        fixtures = {
            "rom-tape-v0.tap": ["-v", "0", "--name", "TINY", tiny],
            "rom-tape-v1.tap": ["--name", "TINY", tiny],
            "rom-tape-v2.tap": ["-v", "2", "--name", "TINY", tiny],
            "rom-tape.dmp": ["--dmp", "--name", "TINY", tiny],
            "faulty-first-copy.tap": ["--name", "TINY", "--flip", "data-first:5:2", tiny],
            "faulty-repeat-copy.tap": ["--name", "TINY", "--flip", "data-repeat:5:2", tiny],
            "both-copies-faulty.tap": ["--name", "TINY", "--flip", "data-first:5:2",
                                       "--flip", "data-repeat:7:1", tiny],
            "faulty-first-header.tap": ["--name", "TINY", "--flip", "header-first:10:0", tiny],
            "read-error-in-first-copy.tap": ["--name", "TINY", "--flip-parity", "data-first:3:4", tiny],
            "noise-between-files.tap": ["--name", "TINY", "--noise", "300", tiny, "--name", "SECOND", second],
            "pause-after-file.tap": ["--name", "TINY", "--pause", "2000", tiny],
            "missing-repeat-copy.tap": ["--name", "TINY", "--no-repeat", tiny],
            "two-programs-following-on.tap": ["--name", "TINY", tiny, "--name", "SECOND", second],
            "jittered-pulses.tap": ["--jitter", "7", "--name", "TINY", tiny],
        }
        for name, args in fixtures.items():
            path = os.path.join(DATA, name)
            encode(tapencode, path, args)
            # The stand-in's report of each fixture, as a golden file.
            console = os.path.join(tmp, "console")
            shutil.rmtree(console, ignore_errors=True)
            os.makedirs(console)
            subprocess.run([dorvane, "-t", path], cwd=console, check=True, stdout=subprocess.DEVNULL)
            shutil.copyfile(os.path.join(console, "dvreport.txt"), path + ".dvreport.txt")


if __name__ == "__main__":
    main()
