/*
 * Creates rules on references and reads or sets their state, type, reference, direction and
 * last-configure results, and lists the rules of a reference. Every call resolves its rule or
 * reference tag through an ObjectArg with a fixed argument name and tag kind, then runs a lambda
 * on the resolved object. ReadRule gives the simple getters one shared body through a pointer to a
 * Rule member function. Two local argument types deal with the direction: an optional input that
 * may be null, and a required output journalled after the call writes it.
 */
#include "api/finding/QelRuleApi.h"

#include "api/ApiCallRows.h"
#include "core/frame/ApiArguments.h"
#include "core/frame/ArgumentChecks.h"
#include "core/frame/TagCasts.h"
#include "core/maths/Vec.h"
#include "core/objects/Interaction.h"
#include "model/references/Reference.h"
#include "update/records/ReferenceRules.h"
#include "update/records/Rule.h"

namespace QEL {

namespace {

// Named wrapper for CastTagTo<Rule>, so it can be stored as the ObjectArg's caster.
Rule* CastTagToRule(Interaction* interaction, int tag) { return CastTagTo<Rule>(interaction, tag); }

// The journal always names the argument "rule" with tag kind "RuleTag", whatever the public
// parameter is called.
ObjectArg<Rule> RuleArg(int tag) { return {{"rule"}, tag, "RuleTag", CastTagToRule}; }

ObjectArg<Reference> ReferenceOf(int tag)
{
    return {{"reference"}, tag, "ReferenceTag", CastTagToReference};
}

// Three doubles read through a pointer that may be null (none given), journalled as a
// "double[]" that is null then.
struct OptionalDirectionArg : ApiArgument {
    // Null means no direction was given; it is read only when non-null.
    const double* values;

    void Journal(JournalArguments& journal) const
    {
        journal.WriteJournalArgDoubleBuffer(values, 3, name);
    }
    ResultType Require(Interaction*) const
    {
        // A null pointer is accepted; a non-null one is refused unless all three values are
        // finite.
        return values ? RefusedUnlessFinite(values, 3) : ResultTypeOk;
    }
    const double* Get(Interaction*) const { return values; }
};

// Three doubles written through a pointer: a null one is refused, as the effect would write
// through it; journalled after the effect.
struct DirectionOutputArg : ApiArgument {
    double* values;

    void JournalOutput(JournalArguments& journal) const
    {
        // Written only when the pointer is non-null, after the effect has filled it.
        if (values)
            journal.WriteJournalArgDoubleBuffer(values, 3, name);
    }
    ResultType Require(Interaction*) const { return RefusedUnless(values != nullptr); }
    double* Get(Interaction*) const { return values; }
};

// Example: ReadRule(s_RuleGetState, ..., &Rule::GetState, result) resolves the rule and returns
// found->GetState().
template <typename Value>
Value ReadRule(const ApiCallProperties& call, int interaction, int rule,
               Value (Rule::*getter)() const, ResultType* result)
{
    return Call<Value>(call, interaction, result, RuleArg(rule))
        .Run([getter](Interaction*, ResultType&, Rule* found) { return (found->*getter)(); });
}

}  // namespace

QEL_API_REPLAYABLE_CALL(CreateRule, 0);
int CreateRule(int interaction, RuleType ruleType, int reference, double* direction,
               ResultType* result)
{
    return Call<int>(s_CreateRule, interaction, result, EnumArg<RuleType>(ruleType, "ruleType"),
                     ReferenceOf(reference), OptionalDirectionArg{{"direction"}, direction})
        .ReturnsTag("RuleTag")
        .Run([](Interaction* target, ResultType& status, RuleType type, Reference* on,
                const double* values) {
            // No direction given gives the zero vector, rather than reading through null.
            const Vec along = values ? Vec(values[0], values[1], values[2]) : Vec(0, 0, 0);
            // Every new rule starts in RuleStateApply; the state can be changed afterwards with
            // RuleSetState.
            return TagOrFail(Rule::Create(target, on, type, RuleStateApply, along, false, true),
                             status);
        });
}

QEL_API_REPLAYABLE_CALL(RuleSetState, 0);
void RuleSetState(int interaction, int rule, RuleState state, ResultType* result)
{
    // A number outside the enumeration would be stored and journalled without a name, and
    // replayed as another state: it is refused whether checks are on or not.
    Call(s_RuleSetState, interaction, result, RuleArg(rule), EnumArg<RuleState>(state, "state"))
        .Run([](Interaction*, ResultType&, Rule* found, RuleState value) {
            // The state is stored as passed once the enum argument has accepted it.
            found->SetState(value);
        });
}

QEL_API_REPLAYABLE_CALL(RuleGetState, ApiCallQuery);
RuleState RuleGetState(int interaction, int rule, ResultType* result)
{
    return ReadRule(s_RuleGetState, interaction, rule, &Rule::GetState, result);
}

QEL_API_REPLAYABLE_CALL(RuleGetType, ApiCallQuery);
RuleType RuleGetType(int interaction, int rule, ResultType* result)
{
    return ReadRule(s_RuleGetType, interaction, rule, &Rule::GetRuleType, result);
}

QEL_API_REPLAYABLE_CALL(RuleGetReference, ApiCallQuery);
int RuleGetReference(int interaction, int rule, ResultType* result)
{
    return Call<int>(s_RuleGetReference, interaction, result, RuleArg(rule))
        .ReturnsTag("ReferenceTag")
        .Run([](Interaction*, ResultType& status, Rule* found) {
            Reference* reference = found->GetReference();
            // A rule with no reference sets ResultTypeBadArgument and returns 0 as the
            // ReferenceTag.
            if (!reference)
                status = ResultTypeBadArgument;
            return reference ? reference->GetTag() : 0;
        });
}

QEL_API_REPLAYABLE_CALL(RuleGetTranslateDirection, ApiCallQuery);
void RuleGetTranslateDirection(int interaction, int rule, double* direction, ResultType* result)
{
    Call(s_RuleGetTranslateDirection, interaction, result, RuleArg(rule),
         DirectionOutputArg{{"direction"}, direction})
        .Run([](Interaction*, ResultType&, Rule* found, double* out) {
            // The output is filled straight from the stored direction; Require has already refused
            // a null pointer.
            const Vec& along = found->GetDirection();
            out[0] = along.x;
            out[1] = along.y;
            out[2] = along.z;
        });
}

QEL_API_REPLAYABLE_CALL(RuleGetWasFound, ApiCallQuery);
bool RuleGetWasFound(int interaction, int rule, ResultType* result)
{
    return ReadRule(s_RuleGetWasFound, interaction, rule, &Rule::GetFoundInLastConfigure, result);
}

QEL_API_REPLAYABLE_CALL(RuleGetWasApplied, ApiCallQuery);
bool RuleGetWasApplied(int interaction, int rule, ResultType* result)
{
    return Call<bool>(s_RuleGetWasApplied, interaction, result, RuleArg(rule))
        .Run([](Interaction*, ResultType&, Rule* found) {
            // True only if the rule was also found; example: found false and applied true still
            // gives false.
            return found->GetFoundInLastConfigure() && found->GetAppliedInLastConfigure();
        });
}

QEL_API_REPLAYABLE_CALL(ReferenceGetRules, ApiCallQuery);
void ReferenceGetRules(int interaction, int reference, Array<int>& rules, ResultType* result)
{
    Call(s_ReferenceGetRules, interaction, result, ReferenceOf(reference),
         TagsOutput(rules, "rules"))
        .Run([](Interaction*, ResultType&, Reference* on, Array<int>& out) {
            // Clears the array first, so unlike GetFoundRelations the caller's earlier entries are
            // not kept.
            out.RemoveAll();
            std::vector<Rule*> found;
            GetReferenceRules(on, found);
            // Tags are added in the order GetReferenceRules filled the vector.
            for (Rule* rule : found)
                out.Add(rule->GetTag());
        });
}

}  // namespace QEL
