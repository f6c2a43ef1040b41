// The implementation bases of every host interface a module can offer.
//
//   class CMyCommand : public CZrImpl_Command, public CZrImpl_Attributes { ... };
//
// Defaults: not implemented (0x80000001) for nearly everything; IZrPackage::TestInterface
// answers 1 (no), IZrPackageInstance entries 6 and 7 answer 0, IZrAttributes::Count 0 and
// Hints null; IZrTagDescription::TagCount and the value-answering IZrUIValueHints entries
// must be supplied.
#pragma once

#include <zrsdk/impl_base.hpp>

#include <orvo_abi/orvo_abi.h>

ZR_IMPLEMENTATION_BASE(CZrImpl_Module, IZrModule)
ZR_IMPLEMENTATION_BASE(CZrImpl_TagDescription, IZrTagDescription)
ZR_IMPLEMENTATION_BASE(CZrImpl_NeedContext, IZrNeedContext)
ZR_IMPLEMENTATION_BASE(CZrImpl_Visitor, IZrVisitor)
ZR_IMPLEMENTATION_BASE(CZrImpl_Loader1, IZrLoader1)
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
