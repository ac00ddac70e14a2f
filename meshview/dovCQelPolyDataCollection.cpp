/*
 * Supplies the factory New and a last-item lookup reading the list's tail directly.
 */
#include "dovCQelPolyDataCollection.h"

#include <vtkObjectFactory.h>
#include <vtkPolyData.h>

vtkObjectFactoryNewMacro(dovCQelPolyDataCollection);

vtkPolyData* dovCQelPolyDataCollection::GetLastItem() const
{
    return Bottom ? vtkPolyData::SafeDownCast(Bottom->Item) : nullptr;
}
