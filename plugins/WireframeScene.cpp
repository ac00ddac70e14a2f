// The wireframe plot: a polyline along each series and one across the series at each point.

#include "PlotRequest.h"
#include "PlotSceneBuilders.h"
#include "PlotSceneShared.h"

#include <vtkActor.h>
#include <vtkDataSetMapper.h>
#include <vtkFollower.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkProperty.h>
#include <vtkUnstructuredGrid.h>

// Point r*n+j sits at x = j, y = the plotted value, z = r*n/seriesCount. For example, 4 series of
// 10 points lie at depths 0, 2.5, 5 and 7.5.
void BuildWireframeScene(vtkRenderWindow* window, const PlotRequest& request)
{
    const SeriesCopy copy = CopySeries(request);
    const int seriesCount = static_cast<int>(copy.values.size());
    const vtkIdType n = copy.pointsPerSeries;

    vtkNew<vtkPoints> points;
    points->SetNumberOfPoints(seriesCount * n);
    for (int r = 0; r < seriesCount; ++r)
        for (vtkIdType j = 0; j < n; ++j)
            points->SetPoint(r * n + j, static_cast<double>(j), PlottedValue(copy.values[r][j]),
                             static_cast<double>(r * n) / seriesCount);

    vtkNew<vtkUnstructuredGrid> grid;
    // There are seriesCount lines along the series plus n lines across them. Every point lies on
    // one of each kind, so the cells hold 2*seriesCount*n ids in all.
    grid->AllocateExact(seriesCount + n, 2 * seriesCount * n);
    grid->SetPoints(points);
    std::vector<vtkIdType> ids;
    // With no points per series there are no lines to draw, and the grid keeps only its empty
    // point set.
    if (n > 0) {
        for (int r = 0; r < seriesCount; ++r) {
            ids.clear();
            for (vtkIdType j = 0; j < n; ++j)
                ids.push_back(r * n + j);
            grid->InsertNextCell(VTK_POLY_LINE, n, ids.data());
        }
        // Line j joins point j of every series in series order, which gives the cross-lines of the
        // mesh.
        for (vtkIdType j = 0; j < n; ++j) {
            ids.clear();
            for (int r = 0; r < seriesCount; ++r)
                ids.push_back(r * n + j);
            grid->InsertNextCell(VTK_POLY_LINE, seriesCount, ids.data());
        }
    }

    vtkNew<vtkDataSetMapper> mapper;
    mapper->SetInputData(grid);
    auto wireframe = vtkSmartPointer<vtkActor>::New();
    wireframe->SetMapper(mapper);
    wireframe->GetProperty()->SetColor(kDefaultSurfaceColour.red, kDefaultSurfaceColour.green,
                                       kDefaultSurfaceColour.blue);
    // The actor is tilted 30 degrees about x, then turned -45 degrees about y, so the mesh is seen
    // at an angle rather than edge-on.
    wireframe->RotateX(30.0);
    wireframe->RotateY(-45.0);

    // The scene is finished with no axes or labels, in the default colours, whatever the request
    // holds besides its title.
    FinishScene(window, {wireframe}, {}, kDefaultBackground, request.title);
}
