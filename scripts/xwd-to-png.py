"""Converts a 24- or 32-bit ZPixmap XWD screen dump (as xwd -root writes on a
TrueColor display) to PNG, with the standard library only."""
import struct
import sys
import zlib

data = open(sys.argv[1], 'rb').read()
fields = struct.unpack('>25I', data[:100])
header_size, version, pixmap_format, depth, width, height = fields[:6]
byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
red_mask, green_mask, blue_mask = fields[13], fields[14], fields[15]
if version != 7 or pixmap_format != 2 or bits_per_pixel != 32:
    sys.exit('not a 32-bit ZPixmap XWD dump')
pixels = data[header_size + 12 * ncolors:]
order = '<' if byte_order == 0 else '>'


def shift(mask):
    return (mask & -mask).bit_length() - 1


rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
rows = bytearray()
for y in range(height):
    rows.append(0)
    line = pixels[y * bytes_per_line:y * bytes_per_line + 4 * width]
    for (p,) in struct.iter_unpack(order + 'I', line):
        rows += bytes(((p & red_mask) >> rs, (p & green_mask) >> gs, (p & blue_mask) >> bs))


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)


png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(bytes(rows), 9)) + chunk(b'IEND', b'')
open(sys.argv[2], 'wb').write(png)
