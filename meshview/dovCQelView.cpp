// The modal interactive view.
#include <vector>

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <zyn/dovColor.h>

#include "dovCQel.h"

namespace {
// The window is square, in pixels, and this size also centres it on the desktop.
constexpr int s_windowSize = 600;
// Turns the 0..255 components into the renderer's 0..1 range: 255 gives about 1.0, 128 about
// 0.502.
constexpr double s_colourScale = 0.003921569;  // 1/255

// Closing the window (or the exit key) ends the loop by marking the interactor done;
// asking the interactor to terminate the application would crash on the way out.
void onExit(vtkObject* caller, unsigned long, void*, void*)
{
    // The caller is always the interactor, because this observer is only added there.
    static_cast<vtkRenderWindowInteractor*>(caller)->SetDone(true);
}
}  // namespace

void dovCQel::ViewPolyData(const char* title, COLORREF background)
{
    // Each item gets its own mapper and actor on one shared renderer. The actors are also kept in
    // a list so they can be taken off after the loop ends.
    auto renderer = vtkSmartPointer<vtkRenderer>::New();
    std::vector<vtkSmartPointer<vtkActor>> actors;
    m_polyData->ForEachItem([&](vtkPolyData* item) {
        auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
        mapper->SetInputData(item);
        auto actor = vtkSmartPointer<vtkActor>::New();
        actor->SetMapper(mapper);
        renderer->AddActor(actor);
        actors.push_back(actor);
        // Plain poly data is still shown; only items of this type record their mapper and actor.
        if (auto* polyData = dovCQelPolyData::SafeDownCast(item))
            polyData->SetView(mapper, actor);
    });

    int r = 0, g = 0, b = 0;
    dovColorrefToRgb(background, r, g, b);
    renderer->SetBackground(r * s_colourScale, g * s_colourScale, b * s_colourScale);

    auto window = vtkSmartPointer<vtkRenderWindow>::New();
    window->SetSize(s_windowSize, s_windowSize);
    window->AddRenderer(renderer);
    CRect desktop;
    CWnd::GetDesktopWindow()->GetWindowRect(&desktop);
    // For a 1920 by 1080 desktop this gives the position (660, 240).
    window->SetPosition((desktop.Width() - s_windowSize) / 2,
                        (desktop.Height() - s_windowSize) / 2);

    auto interactor = vtkSmartPointer<vtkRenderWindowInteractor>::New();
    auto style = vtkSmartPointer<vtkInteractorStyleTrackballCamera>::New();
    interactor->SetRenderWindow(window);
    interactor->SetInteractorStyle(style);
    auto exit = vtkSmartPointer<vtkCallbackCommand>::New();
    exit->SetCallback(onExit);
    interactor->AddObserver(vtkCommand::ExitEvent, exit);

    interactor->Initialize();
    window->SetWindowName(title ? title : "");
    // Blocks until onExit marks the interactor done, which makes the view modal.
    interactor->Start();

    // Once the actors are removed and the list is cleared, the weak mapper and actor pointers kept
    // in each poly data read as null.
    for (const vtkSmartPointer<vtkActor>& actor : actors)
        renderer->RemoveActor(actor);
    actors.clear();
    interactor->RemoveObservers(vtkCommand::ExitEvent);
    window->Finalize();
}
