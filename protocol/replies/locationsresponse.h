#pragma once

// "location list": a list of location texts, in the document form as the
// QStringList parameter "location" (one <item index=".." type="QString">
// per entry). Several such parameters accumulate.

#include "protocol/replies/response.h"

#include <QStringList>

class LocationsResponse : public Response
{
public:
    LocationsResponse();
    ~LocationsResponse() override;

    QStringList locations() const { return m_locations; }
    void setLocations(const QStringList &locations) { m_locations = locations; }

    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;

private:
    bool readLocationList(const QDomElement &parameter);

    QStringList m_locations;
};
