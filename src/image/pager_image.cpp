// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/pager_image.h"

namespace rq517 {

quint8 PagerImage::get_bits(int address, int shift, int width) const
{
    // With width 3 the mask is 0b111, so the shifted cell keeps only its three lowest bits.
    const int mask = (1 << width) - 1;
    return quint8((m_cells[size_t(address)] >> shift) & mask);
}

void PagerImage::set_bits(int address, int shift, int value, int width)
{
    Q_ASSERT(shift + width <= 8 && (value << shift) <= 255);
    const int mask = ((1 << width) - 1) << shift;
    quint8& cell = m_cells[size_t(address)];
    // Clears the field first, then ORs in the value. For example, cell 0xFF with shift 4, width 2
    // and value 1 becomes 0xDF.
    cell = quint8((cell & ~mask) | (value << shift));
}

} // namespace rq517
