#pragma once

// One block of a bundle of position metric tables
// ("orq_send_position_metric_block_response"): the bundle's name, the
// block's number and one table with the block's entries. The parts of one
// block merge their tables with the other side's missing positions filled
// with zeros. A blank response (no name, block -1, no entries) takes over
// the name and number of the first block merged into it.

#include "profiler/data/positionmetrictable.h"
#include "protocol/replies/responseadaptor.h"

#include <QString>

class PositionMetricTableBlockResponse : public ResponseAdaptor<PositionMetricTableBlockResponse>
{
public:
    PositionMetricTableBlockResponse();
    ~PositionMetricTableBlockResponse() override;

    QString bundleName() const { return m_bundleName; }
    int blockNumber() const { return m_blockNumber; }
    PositionMetricTable table() const { return m_table; }

    bool mergeTyped(const Command *command, PositionMetricTableBlockResponse *other) override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    bool isBlank() const;

    QString m_bundleName;
    int m_blockNumber = -1;
    PositionMetricTable m_table;
};
