#pragma once
// A window of records as the UTF-8 bytes of their fields, every cell in one buffer: read without a text
// object per cell.

#include "base/codec.h"

#include <QStringList>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vermalto::db {

class Utf8Rows {
  public:
    // `rows` rows of `fields` empty cells each; the buffers keep their room for the next window.
    void Reset(int rows, int fields) {
        rows_ = rows;
        fields_ = fields;
        bytes_.clear();
        spans_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(fields), Span{});
    }

    // The rows of texts, `fields` cells each (a missing one empty).
    void Assign(const std::vector<QStringList>& texts, int fields) {
        Reset(static_cast<int>(texts.size()), fields);
        std::string scratch;
        for (std::size_t r = 0; r < texts.size(); ++r) {
            for (int f = 0; f < fields && f < texts[r].size(); ++f) {
                const std::size_t size = ToUtf8(texts[r][f], scratch);
                Set(static_cast<int>(r), f, std::string_view(scratch.data(), size));
            }
        }
    }

    int RowCount() const { return rows_; }
    int FieldCount() const { return fields_; }

    // The bytes of a cell (0-based row and field); valid until the next Set or Reset.
    std::string_view Cell(int row, int field) const {
        const Span& span = spans_[Index(row, field)];
        return {bytes_.data() + span.offset, span.size};
    }

    void Set(int row, int field, std::string_view bytes) {
        spans_[Index(row, field)] = {bytes_.size(), bytes.size()};
        bytes_.append(bytes);
    }

  private:
    struct Span {
        std::size_t offset = 0;
        std::size_t size = 0;
    };

    std::size_t Index(int row, int field) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(fields_) +
               static_cast<std::size_t>(field);
    }

    int rows_ = 0;
    int fields_ = 0;
    std::string bytes_;
    std::vector<Span> spans_;
};

}  // namespace vermalto::db
