#include <zrsdk/impl_bases.hpp>
#include <zrsdk/polymorph.hpp>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Every entry of a base's table is filled: the host may call any of them.
template <class Base>
void ExpectEveryEntryFilled()
{
    struct Bare : Base {};
    // Pure operations must be supplied; a table of them is still complete, so look at the
    // record type only, without making an object.
    CZrInterfaceRecord<Bare, Base> record;
    using Table = typename Base::Table;
    constexpr size_t entries = sizeof(Table) / ZR_ENTRY_SIZE;
    void (*slots[entries])(void);
    std::memcpy(slots, &record.entries, sizeof slots);
    for (size_t i = 0; i < entries; ++i)
        EXPECT_NE(slots[i], nullptr) << ZrInterfaceTraits<Table>::name << " entry " << i;
}

template <class... Bases>
void ExpectAllFilled()
{
    (ExpectEveryEntryFilled<Bases>(), ...);
}

TEST(ImplementationBases, EveryEntryOfEveryBaseIsFilled)
{
    ExpectAllFilled<CZrImpl_Module, CZrImpl_TagDescription, CZrImpl_NeedContext, CZrImpl_Visitor, CZrImpl_Loader1,
                    CZrImpl_Saver, CZrImpl_Package, CZrImpl_PackageInstance, CZrImpl_StreamIO, CZrImpl_Attributes,
                    CZrImpl_AttributesUI, CZrImpl_UIValueHints, CZrImpl_Command, CZrImpl_Notifier, CZrImpl_Value,
                    CZrImpl_Loader, CZrImpl_SelectionType, CZrImpl_ChannelUI, CZrImpl_EvalModifier, CZrImpl_Modifier,
                    CZrImpl_SimulationModifier, CZrImpl_SchematicConnection, CZrImpl_ViewObject, CZrImpl_ViewItem3D,
                    CZrImpl_InstanceAssets, CZrImpl_ListenerPort, CZrImpl_VectorListener, CZrImpl_VectorCanvas,
                    CZrImpl_VectorShape, CZrImpl_VectorPath, CZrImpl_VectorShapePacketTranslation,
                    CZrImpl_VectorPathPacketTranslation, CZrImpl_VectorKnotPacketTranslation>();
}

} // namespace
