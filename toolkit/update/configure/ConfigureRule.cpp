// Configure rules and their array: one rule per type and key, converted into the
// auto-constraint manager's autodefine records.
#include "update/configure/ConfigureRule.h"

#include "solver/Solver.h"
#include "solver/nodes/SolverNodes.h"

namespace QEL {

ConfigureRule::ConfigureRule(const ConfigureKey& key, RuleType type, const Vec& direction)
    : m_type(type), m_key(key), m_direction(direction)
{
}

// A rule the application made counts only once the walk has found its key. Since m_found starts
// true, a rule the configure makes itself is never held back by this test.
bool ConfigureRule::IsToApplyInYSK() const
{
    if (m_fromApplication && !m_found)
        return false;
    return m_type != RuleTypeTreatAsBlend && !m_passed;
}

bool ConfigureRule::ToYSKRule(BondStore* solver, YSK_autodefine_rule* record)
{
    if (!solver || !record)
        return false;
    // The geometry is looked up on the first call only and then kept on the rule, so later calls
    // for the same rule reuse it.
    if (!m_geometry)
        m_geometry = solver->GetOrMakeGeometry(GeometryKey(m_key.first, m_key.second));
    if (!m_geometry)
        return false;
    m_geometry->AddToZMR();
    g_node* node = m_geometry->GetGNode();
    if (!node)
        return false;
    // Only the lock, fix and direction rules have a code of the manager's.
    if (m_type < RuleTypeDoNotMove || m_type > RuleTypeKeepHalfAngle)
        return false;
    // The record points at m_code and m_answer inside this rule, and the manager writes its answer
    // through that pointer. The rule must therefore stay at the same address until the answer
    // arrives. Adding rules to the array's vector meanwhile could move it.
    m_code = static_cast<int>(m_type);
    record->node = node;
    record->node_given = 1;
    record->code = &m_code;
    record->answer = &m_answer;
    // Both direction slots are zeroed first, so a type that uses neither direction passes zeros.
    for (int i = 0; i < 3; ++i)
        record->direction1[i] = record->direction2[i] = 0.0;
    const double direction[3] = {m_direction.x, m_direction.y, m_direction.z};
    // A relative angle sends its direction in the first slot. A translate or minimise rule sends
    // it in the second.
    if (m_type == RuleTypeRelativeAngle)
        for (int i = 0; i < 3; ++i)
            record->direction1[i] = direction[i];
    if (m_type == RuleTypeTranslateInDir || m_type == RuleTypeMinimiseTranslation)
        for (int i = 0; i < 3; ++i)
            record->direction2[i] = direction[i];
    return true;
}

bool ConfigureRuleLess::operator()(const ConfigureRule& a, const ConfigureRule& b) const
{
    if (a.GetType() != b.GetType())
        return a.GetType() < b.GetType();
    return GeometryKeyLess()(a.GetKey(), b.GetKey());
}

// m_index maps each rule, compared by type and key, to its position in m_rules. For example, a
// second KeepRadius on (5, null) with another direction finds the first one, returns false, and
// gets its index 0.
bool ConfigureRuleArray::AddRule(const ConfigureRule& rule, int& index)
{
    const int next = static_cast<int>(m_rules.size());
    const auto inserted = m_index.emplace(rule, next);
    if (!inserted.second) {
        index = inserted.first->second;
        return false;
    }
    m_rules.push_back(rule);
    index = next;
    return true;
}

int ConfigureRuleArray::GetNumRulesToApplyInYSK() const
{
    int count = 0;
    for (const ConfigureRule& rule : m_rules)
        if (rule.IsToApplyInYSK())
            ++count;
    return count;
}

ConfigureRule* ConfigureRuleArray::GetRule(int index)
{
    if (index < 0 || index >= static_cast<int>(m_rules.size()))
        return nullptr;
    return &m_rules[static_cast<size_t>(index)];
}

bool ConfigureRuleArray::IsToApplyInYSK(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_rules.size()))
        return false;
    return m_rules[static_cast<size_t>(index)].IsToApplyInYSK();
}

void ConfigureRuleArray::MarkAppliedInYSK(int index)
{
    // Once marked, IsToApplyInYSK is false for this rule, so it is not sent again.
    if (ConfigureRule* rule = GetRule(index))
        rule->SetPassedToYSK(true);
}

bool ConfigureRuleArray::ToYSK(int index, BondStore* solver, YSK_autodefine_rule& record)
{
    ConfigureRule* rule = GetRule(index);
    return rule && rule->ToYSKRule(solver, &record);
}

}  // namespace QEL
