// The implementation bases of every host interface a module can offer.
//
//   class CMyCommand : public CZrImpl_Command, public CZrImpl_Attributes { ... };
//
// Defaults: not implemented (0x80000001) for nearly everything; IZrPackage::TestInterface
// answers 1 (no), IZrPackageInstance entries 6 and 7 answer 0, IZrAttributes::Count 0 and
// Hints null, IZrSelectionType entry 7 answers 0; IZrTagDescription::TagCount, IZrUIValueHints
// entries 3 to 8 and IZrSelectionType entries 3 to 6 must be supplied. The kind column of
// each interface list in orvo_abi says which default an entry has.
#pragma once

#include <zrsdk/impl_base.hpp>

#include <orvo_abi/orvo_abi.h>

ZR_IMPLEMENTATION_BASE(CZrImpl_Module, IZrModule)
ZR_IMPLEMENTATION_BASE(CZrImpl_TagDescription, IZrTagDescription)
ZR_IMPLEMENTATION_BASE(CZrImpl_NeedContext, IZrNeedContext)
ZR_IMPLEMENTATION_BASE(CZrImpl_Visitor, IZrVisitor)
ZR_IMPLEMENTATION_BASE(CZrImpl_Loader1, IZrLoader1)
ZR_IMPLEMENTATION_BASE(CZrImpl_Loader, IZrLoader)
ZR_IMPLEMENTATION_BASE(CZrImpl_Saver, IZrSaver)
ZR_IMPLEMENTATION_BASE(CZrImpl_Package, IZrPackage)
ZR_IMPLEMENTATION_BASE(CZrImpl_PackageInstance, IZrPackageInstance)
ZR_IMPLEMENTATION_BASE(CZrImpl_StreamIO, IZrStreamIO)
ZR_IMPLEMENTATION_BASE(CZrImpl_Attributes, IZrAttributes)
ZR_IMPLEMENTATION_BASE(CZrImpl_AttributesUI, IZrAttributesUI)
ZR_IMPLEMENTATION_BASE(CZrImpl_UIValueHints, IZrUIValueHints)
ZR_IMPLEMENTATION_BASE(CZrImpl_Command, IZrCommand)
ZR_IMPLEMENTATION_BASE(CZrImpl_Notifier, IZrNotifier)
ZR_IMPLEMENTATION_BASE(CZrImpl_SelectionType, IZrSelectionType)
ZR_IMPLEMENTATION_BASE(CZrImpl_Value, IZrValue)
ZR_IMPLEMENTATION_BASE(CZrImpl_ChannelUI, IZrChannelUI)
ZR_IMPLEMENTATION_BASE(CZrImpl_EvalModifier, IZrEvalModifier)
ZR_IMPLEMENTATION_BASE(CZrImpl_Modifier, IZrModifier)
ZR_IMPLEMENTATION_BASE(CZrImpl_SimulationModifier, IZrSimulationModifier)
ZR_IMPLEMENTATION_BASE(CZrImpl_SchematicConnection, IZrSchematicConnection)
ZR_IMPLEMENTATION_BASE(CZrImpl_ViewObject, IZrViewObject)
ZR_IMPLEMENTATION_BASE(CZrImpl_ViewItem3D, IZrViewItem3D)
ZR_IMPLEMENTATION_BASE(CZrImpl_InstanceAssets, IZrInstanceAssets)
ZR_IMPLEMENTATION_BASE(CZrImpl_ListenerPort, IZrListenerPort)
ZR_IMPLEMENTATION_BASE(CZrImpl_VectorListener, IZrVectorListener)
ZR_IMPLEMENTATION_BASE(CZrImpl_VectorCanvas, IZrVectorCanvas)
ZR_IMPLEMENTATION_BASE(CZrImpl_VectorShape, IZrVectorShape)
ZR_IMPLEMENTATION_BASE(CZrImpl_VectorPath, IZrVectorPath)
ZR_IMPLEMENTATION_BASE(CZrImpl_VectorShapePacketTranslation, IZrVectorShapePacketTranslation)
ZR_IMPLEMENTATION_BASE(CZrImpl_VectorPathPacketTranslation, IZrVectorPathPacketTranslation)
ZR_IMPLEMENTATION_BASE(CZrImpl_VectorKnotPacketTranslation, IZrVectorKnotPacketTranslation)
