// A table of handlers by code, built from rows that each name their code, so that a reader finds a
// code's handler by its name and a lookup is one index. A code without a row has no handler.
#pragma once

#include <cstddef>

template <typename Code, typename Handler> struct HandlerRow {
    Code code;
    Handler run;
};

template <typename Handler, int Count> struct HandlerTable {
    Handler byCode[Count] = {};

    template <typename Code, size_t N> constexpr explicit HandlerTable(const HandlerRow<Code, Handler> (&rows)[N])
    {
        for (const auto &r : rows) byCode[r.code] = r.run;
    }
    // Null for a code out of range or without a row.
    constexpr Handler operator[](int code) const { return code >= 0 && code < Count ? byCode[code] : nullptr; }
};
