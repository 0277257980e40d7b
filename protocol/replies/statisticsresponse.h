#pragma once

// The backend reply "statistics", and the accumulator that summarises many
// value texts at once: how many values, how many numbers with their range,
// sum and sum of squares, how many empty, aggregate or error values, NaNs and
// infinities by sign, how many below, at and above zero, and how many equal a
// baseline. The array viewer merges one reply per process; the variables
// reply builds one per variable from the processes' values.
//
// XML body: eighteen child elements each holding one number ("min", "max",
// "total", "squares", then the fourteen counters from "count" to
// "equalbaseline"). The baseline is local: neither written, read nor merged.

#include "protocol/replies/responseadaptor.h"

#include <QString>

#include <limits>

class Value;

class StatisticsResponse : public ResponseAdaptor<StatisticsResponse>
{
public:
    // The counters, in the order they are written and added.
    enum Counter {
        Count,
        Filtered,
        Empty,
        Numerical,
        Aggregate,
        Errors,
        Nans,
        NegativeNans,
        Infinities,
        NegativeInfinities,
        LessThanZero,
        EqualZero,
        GreaterThanZero,
        EqualBaseline,
        CounterCount
    };

    StatisticsResponse();
    StatisticsResponse(const StatisticsResponse &other) = default;
    ~StatisticsResponse() override;

    // Classifies one value text that stands for `weight` values.
    void addValueText(const QString &text, int weight, bool aggregate);
    // The value's text, weighted by its ranks, else threads, else count.
    void addValue(const Value &value);
    // Values left out of the statistics.
    void addFiltered(int n);

    // A baseline text that is not null takes precedence over the number.
    void setBaselineText(const QString &text) { m_baselineText = text; }
    void setBaselineNumber(double number) { m_baselineNumber = number; }
    const QString &baselineText() const { return m_baselineText; }
    double baselineNumber() const { return m_baselineNumber; }

    double min() const { return m_min; }
    double max() const { return m_max; }
    double total() const { return m_total; }
    double squares() const { return m_squares; }
    int counter(Counter which) const { return m_counters[which]; }
    int count() const { return m_counters[Count]; }
    int filtered() const { return m_counters[Filtered]; }
    int empty() const { return m_counters[Empty]; }
    int numerical() const { return m_counters[Numerical]; }
    int aggregate() const { return m_counters[Aggregate]; }
    int errors() const { return m_counters[Errors]; }
    int nans() const { return m_counters[Nans]; }
    int negativeNans() const { return m_counters[NegativeNans]; }
    int infinities() const { return m_counters[Infinities]; }
    int negativeInfinities() const { return m_counters[NegativeInfinities]; }
    int lessThanZero() const { return m_counters[LessThanZero]; }
    int equalZero() const { return m_counters[EqualZero]; }
    int greaterThanZero() const { return m_counters[GreaterThanZero]; }
    int equalBaseline() const { return m_counters[EqualBaseline]; }

    // Not finite when no value was a number.
    double mean() const;
    double range() const;
    // The population variance.
    double variance() const;

    bool mergeTyped(const Command *command, StatisticsResponse *other) override;
    // Reads the known child elements in any order; always true. The reader
    // stands on the element that holds them and ends on its end element.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    void addNumber(double value, int n);
    void countNanAndInfinityWords(const QString &text, int n);

    QString m_baselineText;
    double m_baselineNumber = 0;
    double m_min = std::numeric_limits<double>::infinity();
    double m_max = -std::numeric_limits<double>::infinity();
    double m_total = 0;
    double m_squares = 0;
    int m_counters[CounterCount] = {};
};
