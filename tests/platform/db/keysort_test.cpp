// A query cursor ordered anew by one field: numbers by value before texts, checked against independent
// oracles: the program's own number reading (CDbl) for which texts are numbers and their values, and a
// German numeric collator's comparison of the texts without the blanks around them (not its sort keys)
// for the order of the texts.

#include "base/numtext.h"
#include "dbtest.h"

#include <QCollator>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace vermalto::db {
namespace {

// Texts a column of "Daten" may hold: numbers as the program writes and reads them, numbers with blanks,
// signs, exponents and odd forms, texts that start like numbers, the failure mark, letters in both cases
// and beyond ASCII. Null stands for a field nothing wrote.
const std::vector<std::optional<QString>> kValues = {
    QStringLiteral("10"),
    QStringLiteral("9"),
    QStringLiteral(" 2.5 "),
    QStringLiteral("+3"),
    QStringLiteral("-1"),
    QStringLiteral("1e3"),
    QStringLiteral("1D2"),
    QStringLiteral("2."),
    QStringLiteral(".5"),
    QStringLiteral("-.5"),
    QStringLiteral("1e"),
    QStringLiteral("1e+"),
    QStringLiteral("abc"),
    QStringLiteral(""),
    std::nullopt,
    QStringLiteral("Fehler"),
    QStringLiteral("12abc"),
    QStringLiteral("0x10"),
    QStringLiteral("1,5"),
    QStringLiteral("\t7\t"),
    QStringLiteral("\u00A08\u2003"),
    QStringLiteral("1e999"),
    QStringLiteral("-1e999"),
    QStringLiteral("1e-999"),
    QStringLiteral("B"),
    QStringLiteral("a"),
    QStringLiteral("Äpfel"),
    QStringLiteral("äpfel"),
    QStringLiteral("ABC"),
    QStringLiteral("ab"),
    QStringLiteral("-0"),
    QStringLiteral("0"),
    QStringLiteral("5.0"),
    QStringLiteral("05"),
    QStringLiteral("5"),
    QStringLiteral("   "),
    QStringLiteral("3500000.0000"),
    QStringLiteral("-"),
    QStringLiteral("."),
    QStringLiteral("1.2.3"),
    QStringLiteral("50°12'34.12345\""),
    QStringLiteral("                 101"),
    QStringLiteral("                  99"),
    QStringLiteral("verylongtextbeyondeight"),
    QStringLiteral("VERYLONGTEXTBEYONDEIGHTx"),
    QStringLiteral("verylongtextbeyond"),
};

class SortByField : public DbTest {
  protected:
    void SetUp() override {
        database_ = MakePointTable();
        Recordset table = database_.OpenTable(QStringLiteral("Daten"));
        int id = 0;
        for (const auto& value : kValues)
            Add(table, QStringLiteral("p"), ++id, value ? Value(*value) : Value());
        table.Close();
    }

    // The ids in the order the engine's sort gives, by the field Wert.
    std::vector<int> EngineOrder(bool descending) {
        Recordset records = database_.OpenRecordset(QStringLiteral("SELECT * FROM Daten ORDER BY Punkt"));
        records.SortBy(records.FieldIndex(u"Wert"), descending);
        std::vector<int> ids;
        for (const QStringList& row : records.ReadTexts(0, records.RecordCount()))
            ids.push_back(row[1].toInt());
        return ids;
    }

    // The expected order: numbers as CDbl reads them (a number too large counts as infinite), by value,
    // then the texts in the collator's order; ties by id (the order of addition).
    std::vector<int> OracleOrder(bool descending) {
        std::vector<std::pair<double, int>> numbers;
        std::vector<int> texts;
        for (std::size_t i = 0; i < kValues.size(); ++i) {
            const int id = static_cast<int>(i) + 1;
            const QString text = kValues[i].value_or(QString());
            try {
                numbers.push_back({CDbl(text) + 0.0, id});
            } catch (const Error& error) {
                if (error.number() == Error::Overflow().number()) {
                    const double infinity = std::numeric_limits<double>::infinity();
                    numbers.push_back({text.trimmed().startsWith(u'-') ? -infinity : infinity, id});
                } else {
                    texts.push_back(id);
                }
            }
        }
        std::stable_sort(numbers.begin(), numbers.end(), [descending](const auto& a, const auto& b) {
            return descending ? a.first > b.first : a.first < b.first;
        });
        QCollator collator(QLocale(QLocale::German, QLocale::Germany));
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const auto textOf = [](int id) {
            return kValues[static_cast<std::size_t>(id) - 1].value_or(QString()).trimmed();
        };
        std::stable_sort(texts.begin(), texts.end(), [&](int a, int b) {
            const int order = collator.compare(textOf(a), textOf(b));
            return descending ? order > 0 : order < 0;
        });
        std::vector<int> order;
        const auto append = [&order](const auto& ids) { order.insert(order.end(), ids.begin(), ids.end()); };
        std::vector<int> numberIds;
        for (const auto& [value, id] : numbers)
            numberIds.push_back(id);
        if (descending) {
            append(texts);
            append(numberIds);
        } else {
            append(numberIds);
            append(texts);
        }
        return order;
    }

    Database database_;
};

TEST_F(SortByField, NumbersByValueBeforeTextsBothWays) {
    for (const bool descending : {false, true})
        EXPECT_EQ(EngineOrder(descending), OracleOrder(descending)) << "descending " << descending;

    // Spot checks of the rule itself, ascending: -1e999 leads; equal values (-0, 0 and 1e-999; 5, 5.0 and 05)
    // keep the order of addition; the texts start with the empty ones, null among them.
    const std::vector<int> ascending = EngineOrder(false);
    EXPECT_EQ(ascending.front(), 23);
    const auto position = [&ascending](int id) { return std::find(ascending.begin(), ascending.end(), id); };
    EXPECT_LT(position(24), position(31));
    EXPECT_LT(position(31), position(32));
    EXPECT_LT(position(33), position(34));
    EXPECT_LT(position(34), position(35));
    EXPECT_GT(position(42), position(43));  // aligned point numbers are numbers: 99 before 101
}

TEST_F(SortByField, KeepsRowIdsAndDeletedRecordsAndRefusesCopies) {
    Recordset records = database_.OpenRecordset(QStringLiteral("SELECT * FROM Daten WHERE id <= 3"));
    database_.Execute(QStringLiteral("DELETE FROM Daten WHERE id = 2"));
    records.SortBy(records.FieldIndex(u"Wert"));
    // "9" (id 2) is gone: "10" and " 2.5 " sorted, the deleted record behind them; the query's other records
    // stay out.
    ASSERT_EQ(records.RecordCount(), 3);
    EXPECT_EQ(records.RowIdAt(0), 3);
    EXPECT_EQ(records.RowIdAt(1), 1);
    EXPECT_EQ(records.RowIdAt(2), 2);
    EXPECT_EQ(ErrorNumber([&] { records.RowIdAt(3); }), 3001);

    Recordset copy = database_.OpenRecordset(QStringLiteral("SELECT DISTINCT Wert FROM Daten"));
    EXPECT_EQ(ErrorNumber([&] { copy.SortBy(0); }), 3251);
    EXPECT_EQ(ErrorNumber([&] { copy.RowIdAt(0); }), 3251);
    EXPECT_EQ(ErrorNumber([&] { records.SortBy(7); }), 3265);
}

}  // namespace
}  // namespace vermalto::db
