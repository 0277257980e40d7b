#pragma once

// The backend reply "parallel stack model": the merged stack tree of every
// thread of the processes that answered, as one root KyrPSVModelItem whose
// attributes stand on the response element and whose frames are nested
// "node" elements. The replies of one request merge into one tree.

#include "protocol/replies/kyrpsvmodelitem.h"
#include "protocol/replies/psvresponsebase.h"

class PSVResponse : public PSVResponseBase
{
public:
    PSVResponse();
    ~PSVResponse() override;

    KyrPSVModelItem *rootItem() override { return &m_root; }
    const KyrPSVModelItem *rootItem() const override { return &m_root; }

private:
    KyrPSVModelItem m_root;
};
