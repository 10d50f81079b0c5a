#!/usr/bin/env python3
"""Writes the disassembler's PRG fixtures into the folder of this script.

dasm-every-opcode.prg: every documented opcode but BRK once, in opcode order, with operands
that name no address inside the file, then every undocumented opcode once as data.
dasm-sys-routines.prg: a SYS-started program with subroutines, loops, an interrupt routine,
KERNAL calls, I/O registers, a text, a counter and a zero-filled table.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Opcodes that the disassembler lists as data.
UNDOCUMENTED = {
    0x02, 0x03, 0x04, 0x07, 0x0B, 0x0C, 0x0F, 0x12, 0x13, 0x14, 0x17, 0x1A, 0x1B, 0x1C, 0x1F,
    0x22, 0x23, 0x27, 0x2B, 0x2F, 0x32, 0x33, 0x34, 0x37, 0x3A, 0x3B, 0x3C, 0x3F,
    0x42, 0x43, 0x44, 0x47, 0x4B, 0x4F, 0x52, 0x53, 0x54, 0x57, 0x5A, 0x5B, 0x5C, 0x5F,
    0x62, 0x63, 0x64, 0x67, 0x6B, 0x6F, 0x72, 0x73, 0x74, 0x77, 0x7A, 0x7B, 0x7C, 0x7F,
    0x80, 0x82, 0x83, 0x87, 0x89, 0x8B, 0x8F, 0x92, 0x93, 0x97, 0x9B, 0x9C, 0x9E, 0x9F,
    0xA3, 0xA7, 0xAB, 0xAF, 0xB2, 0xB3, 0xB7, 0xBB, 0xBF,
    0xC2, 0xC3, 0xC7, 0xCB, 0xCF, 0xD2, 0xD3, 0xD4, 0xD7, 0xDA, 0xDB, 0xDC, 0xDF,
    0xE2, 0xE3, 0xE7, 0xEB, 0xEF, 0xF2, 0xF3, 0xF4, 0xF7, 0xFA, 0xFB, 0xFC, 0xFF,
}
assert len(UNDOCUMENTED) == 105


# Operand bytes after each opcode, one string per high nibble.
OPERAND_LENGTHS = [
    "0101111101012222",  # 0x
    "1101111102022222",  # 1x
    "2101111101012222",  # 2x
    "1101111102022222",  # 3x
    "0101111101012222",  # 4x
    "1101111102022222",  # 5x
    "0101111101012222",  # 6x
    "1101111102022222",  # 7x
    "1111111101012222",  # 8x
    "1101111102022222",  # 9x
    "1111111101012222",  # Ax
    "1101111102022222",  # Bx
    "1111111101012222",  # Cx
    "1101111102022222",  # Dx
    "1111111101012222",  # Ex
    "1101111102022222",  # Fx
]


def operand_length(op):
    return int(OPERAND_LENGTHS[op >> 4][op & 0x0F])


def every_opcode():
    load = 0xC000
    data = []
    for op in range(1, 256):
        if op in UNDOCUMENTED:
            continue
        data.append(op)
        n = operand_length(op)
        if op & 0x1F == 0x10:
            # Short hops, forwards and backwards, so that no label appears.
            data.append([0x02, 0x04, 0xFA, 0x00, 0x06, 0xF6, 0xFE, 0x05][op >> 5])
        elif n == 1:
            data.append(op ^ 0x5A)
        elif n == 2:
            data += [op, 0x12]  # $12xx lies outside the file
    data += sorted(UNDOCUMENTED)
    return load, data


class assembler:
    def __init__(self, load):
        self.load = load
        self.items = []

    def label(self, name):
        self.items.append(('label', name))

    def op(self, *values):
        self.items.append(('bytes', list(values)))

    def abs(self, op, target):
        self.items.append(('abs', op, target))

    def rel(self, op, target):
        self.items.append(('rel', op, target))

    def build(self):
        labels, pc = {}, self.load
        for item in self.items:
            if item[0] == 'label':
                labels[item[1]] = pc
            else:
                pc += {'bytes': lambda i: len(i[1]), 'abs': lambda i: 3, 'rel': lambda i: 2}[item[0]](item)
        out, pc = [], self.load
        for item in self.items:
            if item[0] == 'bytes':
                out += item[1]
                pc += len(item[1])
            elif item[0] == 'abs':
                t = labels.get(item[2], item[2])
                out += [item[1], t & 0xFF, t >> 8]
                pc += 3
            elif item[0] == 'rel':
                d = labels[item[2]] - (pc + 2)
                assert -128 <= d <= 127
                out += [item[1], d & 0xFF]
                pc += 2
        return out


def sys_routines():
    load = 0x0801
    a = assembler(load)
    # 10 SYS 2062 with one blank before the number.
    a.op(0x0C, 0x08, 0x0A, 0x00, 0x9E, 0x20, 0x32, 0x30, 0x36, 0x32, 0x00, 0x00, 0x00)
    a.label('start')
    a.op(0x78)                      # SEI
    a.op(0xA9, 0x00)                # LDA #$00
    a.abs(0x8D, 0x0314)             # STA $0314
    a.abs(0x8D, 0x0315)             # STA $0315
    a.op(0x58)                      # CLI
    a.abs(0x20, 'clear')            # JSR clear
    a.op(0xA2, 0x00)                # LDX #$00
    a.label('print')
    a.abs(0xBD, 'text')             # LDA text,X
    a.op(0xF0, 0x06)                # BEQ *+8
    a.abs(0x20, 0xFFD2)             # JSR CHROUT
    a.op(0xE8)                      # INX
    a.rel(0xD0, 'print')            # BNE print
    a.abs(0x20, 'clear')            # JSR clear
    a.abs(0x20, 'wait')             # JSR wait
    a.abs(0x4C, 'start')            # JMP start
    a.label('clear')
    a.op(0xA9, 0x93)                # LDA #$93
    a.abs(0x20, 0xFFD2)             # JSR CHROUT
    a.op(0xA9, 0x00)                # LDA #$00
    a.abs(0x8D, 0xD020)             # STA border
    a.abs(0x8D, 0xD061)             # STA background 0, through a mirror
    a.abs(0x8D, 0xD418)             # STA SID volume
    a.abs(0x8E, 0xD02F)             # STX unnamed VIC-II register
    a.abs(0x9D, 0xD800)             # STA colour RAM,X
    a.op(0x60)                      # RTS
    a.label('wait')
    a.abs(0x20, 0xFFE4)             # JSR GETIN
    a.op(0xF0, 0xFB)                # BEQ *-3
    a.op(0xC9, 0x51)                # CMP #'Q'
    a.rel(0xD0, 'count')            # BNE count
    a.abs(0xAD, 0xDC0D)             # LDA CIA #1 interrupt control
    a.abs(0x8D, 0xDD00)             # STA CIA #2 port A
    a.abs(0x6C, 0xFFFC)             # JMP (reset vector)
    a.label('count')
    a.abs(0xEE, 'counter')          # INC counter
    a.abs(0xAC, 'counter')          # LDY counter
    a.op(0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA)
    a.rel(0x90, 'wait')             # BCC wait
    a.rel(0xB0, 'wait')             # BCS wait
    a.label('irq')
    a.abs(0xEE, 0xD019)             # INC interrupt flags
    a.abs(0xAD, 0xFFFE)             # LDA IRQ vector low byte
    a.abs(0x4C, 0xEA31)             # JMP to the system's interrupt routine
    a.label('counter')
    a.op(0x00)
    a.label('text')
    a.op(*b'HELLO FROM DASM\r')
    a.op(0x00)
    a.label('table')
    a.op(*([0x00] * 20))
    a.op(0xC9, 0xC9, 0xC9, 0xC9, 0xC9, 0x60)
    a.op(0x00, 0xA9, 0x01, 0xA9, 0x01, 0x00)
    a.op(0xAD)                      # cut off by the end of the file
    return load, a.build()


def write(name, load, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(bytes([load & 0xFF, load >> 8] + data))


write('dasm-every-opcode.prg', *every_opcode())
write('dasm-sys-routines.prg', *sys_routines())
