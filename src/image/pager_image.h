// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <array>

namespace rq517 {

// The pager's 256-byte configuration memory as the program holds it.
class PagerImage {
public:
    static constexpr int Size = 256;

    PagerImage() { m_cells.fill(0); }
    explicit PagerImage(const std::array<quint8, Size>& cells) : m_cells(cells) {}

    quint8& operator[](int address) { return m_cells[size_t(address)]; }
    quint8 operator[](int address) const { return m_cells[size_t(address)]; }

    // (cell >> shift) & (2^width - 1).
    quint8 get_bits(int address, int shift, int width) const;
    // Replaces the field's bits with value. Callers pass a value that fits the field:
    // value << shift never exceeds 255, shift + width never exceeds 8.
    void set_bits(int address, int shift, int value, int width);

    const std::array<quint8, Size>& cells() const { return m_cells; }
    const quint8* data() const { return m_cells.data(); }
    quint8* data() { return m_cells.data(); }

    bool operator==(const PagerImage&) const = default;

private:
    std::array<quint8, Size> m_cells;
};

} // namespace rq517
