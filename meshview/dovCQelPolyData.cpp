/*
 * Keeps a list of wire-model attribute pointers for this poly data and registers it as referrer of
 * each attribute when the attribute is added or swapped in. Replacing an attribute releases that
 * reference. At destruction only attributes without a table are deleted. The colour is read from
 * the "COLOR" attribute. The mapper and actor are held through weak pointers, so they never keep a
 * closed view alive.
 */
#include "dovCQelPolyData.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <vtkActor.h>
#include <vtkMapper.h>
#include <vtkObjectFactory.h>
#include <zyn/dovCZyn_WireModel.h>
#include <zyn/dovColor.h>

vtkObjectFactoryNewMacro(dovCQelPolyData);

dovCQelPolyData::~dovCQelPolyData()
{
    // Table rows are skipped because other referrers still list them.
    std::vector<dovCZyn_Attribute*> owned;
    for (dovCZyn_Attribute* attribute : m_attributes)
        if (!attribute->GetTable())
            owned.push_back(attribute);
    // An owned attribute added twice is still deleted once.
    std::sort(owned.begin(), owned.end());
    owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
    for (dovCZyn_Attribute* attribute : owned)
        delete attribute;
}

dovCZyn_Attribute* dovCQelPolyData::EnumAttribute(long i) const
{
    // The range check runs before the narrowing to int, so a long beyond the array, however large,
    // still gives null.
    return i < 0 || i >= GetAttributeCount() ? nullptr : m_attributes[static_cast<int>(i)];
}

dovCZyn_Attribute* dovCQelPolyData::GetAttribute(const char* name) const
{
    for (dovCZyn_Attribute* attribute : m_attributes)
        if (std::strcmp(attribute->GetName(), name) == 0)
            return attribute;
    return nullptr;
}

long dovCQelPolyData::GetAttributeIndex(const CString& name) const
{
    const dovCZyn_Attribute* attribute = GetAttribute(name);
    // The first exact name match decides, as in GetAttribute.
    return attribute ? attribute->GetIndex() : 0;
}

void dovCQelPolyData::AddAttribute(dovCZyn_Attribute* attribute)
{
    if (!attribute)
        return;
    m_attributes.Add(attribute);
    attribute->AddReference(this);
}

void dovCQelPolyData::ReplaceAttribute(dovCZyn_Attribute* old, dovCZyn_Attribute* replacement)
{
    for (int i = 0; i < m_attributes.GetSize(); ++i) {
        if (m_attributes[i] != old)
            continue;
        if (replacement) {
            m_attributes[i] = replacement;
            replacement->AddReference(this);
        } else
            m_attributes.RemoveAt(i);
        // Runs only for the first matching position, after any replacement has been stored; later
        // duplicates of `old` stay in the list.
        old->RemoveReference(this);
        return;
    }
}

long dovCQelPolyData::SetUpdate(long flags, int add)
{
    m_update = dovZynApplyUpdate(m_update, flags, add);
    return m_update;
}

void dovCQelPolyData::GetColor(int& r, int& g, int& b, int& a) const
{
    // The white default stands when no "COLOR" attribute exists.
    r = g = b = a = 255;
    if (const dovCZyn_Attribute* colour = GetAttribute("COLOR"))
        dovStringToRgba(colour->GetValue(), r, g, b, a);
}

void dovCQelPolyData::SetView(vtkMapper* mapper, vtkActor* actor)
{
    // Weak pointers take no reference, so calling this never extends the mapper's or actor's life.
    m_mapper = mapper;
    m_actor = actor;
}
