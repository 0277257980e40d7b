#pragma once

// "pointer list": the tree of allocation sites of one process, each with
// the bytes and allocations counted for it and the live pointers made
// directly at it. Read in the document form, written in the stream form:
//
//   <response name="pointer list">
//     <rank>3</rank>
//     <site incomplete="yes"><position>main (a.c:10)</position>
//       <size>96</size><count>2</count>
//       <site>...</site>
//       <pointers><pointer><address>0x1000</address><size>64</size>
//         <memkind>host</memkind></pointer></pointers>
//     </site>
//   </response>
//
// Each process's list is delivered on its own (no merge).

#include "protocol/replies/response.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class PointerListResponse : public Response
{
public:
    struct Pointer
    {
        quint64 address = 0;
        quint64 size = 0;
        QString memkind;
    };

    struct Site
    {
        Site() = default;
        Site(const Site &) = delete;
        Site &operator=(const Site &) = delete;

        QString position;
        quint64 size = 0;
        quint32 count = 0;
        QList<Pointer> pointers;
        std::vector<std::unique_ptr<Site>> children;
        bool incomplete = false;
    };

    PointerListResponse();
    ~PointerListResponse() override;

    int rank() const { return m_rank; }
    const Site &rootSite() const { return m_root; }

    void writeBody(QXmlStreamWriter &writer) const override;
    bool fromDocument(QDomElement element) override;

private:
    int m_rank = 0;
    Site m_root;
};
