#pragma once

// The backend reply "offline parallel stack model": the merged stack tree
// of an unattended session, whose nodes also keep the local variables of
// one process (OfflinePSVModelItem). Replies merge with the command's
// "current_rank" argument (0 when it has none) as the current rank, which
// decides whose variables a node keeps.

#include "protocol/replies/offlinepsvmodelitem.h"
#include "protocol/replies/psvresponsebase.h"

class OfflinePSVResponse : public PSVResponseBase
{
public:
    OfflinePSVResponse();
    ~OfflinePSVResponse() override;

    KyrPSVModelItem *rootItem() override { return &m_root; }
    const KyrPSVModelItem *rootItem() const override { return &m_root; }
    OfflinePSVModelItem *offlineRoot() { return &m_root; }

protected:
    bool currentRank(const Command *command, int *rank) const override;

private:
    OfflinePSVModelItem m_root;
};
