#pragma once

// The chart classes of the memory views. The charting library's classes
// live in the namespace KChart; the memory views' code names them through
// this one alias (KDChart::Chart, KDChart::BarDiagram, ...), so that the
// classes are spelt the same way everywhere in the memory views.

#include <KChartAbstractCoordinatePlane>
#include <KChartAttributesModel>
#include <KChartBarAttributes>
#include <KChartBarDiagram>
#include <KChartCartesianAxis>
#include <KChartCartesianCoordinatePlane>
#include <KChartChart>
#include <KChartEnums>
#include <KChartGridAttributes>
#include <KChartHeaderFooter>
#include <KChartLegend>
#include <KChartPieAttributes>
#include <KChartPieDiagram>
#include <KChartPolarCoordinatePlane>
#include <KChartPosition>
#include <KChartTextAttributes>
#include <KChartThreeDPieAttributes>

namespace KDChart = KChart;
// The enumerations' class keeps its own name in both spellings.
using KDChartEnums = KChartEnums;
