// A data pipeline over rows held in memory: the report tests' data source.
#pragma once

#include <QStringList>
#include <vector>

#include "platform/report/report.h"

namespace alvor::report::testing {

class MemoryPipeline : public DataPipeline {
public:
    MemoryPipeline(QStringList fields, std::vector<std::vector<data::Variant>> rows) :
        fields_(std::move(fields)), rows_(std::move(rows)) {}

    bool first() override {
        current_ = 0;
        return !rows_.empty();
    }
    bool next() override { return ++current_ < rows_.size(); }
    QStringList fieldNames() const override { return fields_; }
    data::Variant value(int fieldIndex) const override { return rows_.at(current_).at(fieldIndex); }

    size_t current() const { return current_; }

private:
    QStringList fields_;
    std::vector<std::vector<data::Variant>> rows_;
    size_t current_ = 0;
};

}  // namespace alvor::report::testing

// Lets test failures show texts as texts.
#include <ostream>
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
