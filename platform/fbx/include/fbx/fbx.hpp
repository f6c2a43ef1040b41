// Everything the FBX component offers, in one include.
//
//   #include <fbx/fbx.hpp>
//   auto *mgr = fbx::FbxManager::Create();
//   auto *importer = fbx::FbxImporter::Create(mgr, "");
//   if (importer->Initialize(path, -1, nullptr)) importer->Import(scene);
#pragma once

#include <fbx/io/fbx_exporter.hpp>
#include <fbx/io/fbx_importer.hpp>
#include <fbx/io/fbx_io_plugin_registry.hpp>
#include <fbx/io/fbx_io_settings.hpp>
#include <fbx/io/fbx_memory_budget.hpp>
#include <fbx/io/fbx_status.hpp>
#include <fbx/io/fbx_text.hpp>
#include <fbx/scene/fbx_anim.hpp>
#include <fbx/scene/fbx_anim_evaluator.hpp>
#include <fbx/scene/fbx_camera.hpp>
#include <fbx/scene/fbx_document_info.hpp>
#include <fbx/scene/fbx_geometry_converter.hpp>
#include <fbx/scene/fbx_global_settings.hpp>
#include <fbx/scene/fbx_light.hpp>
#include <fbx/scene/fbx_manager.hpp>
#include <fbx/scene/fbx_mesh.hpp>
#include <fbx/scene/fbx_node.hpp>
#include <fbx/scene/fbx_pose.hpp>
#include <fbx/scene/fbx_scene.hpp>
#include <fbx/scene/fbx_scene_conversion.hpp>
#include <fbx/scene/fbx_selection.hpp>
#include <fbx/scene/fbx_shape.hpp>
#include <fbx/scene/fbx_surface_material.hpp>
#include <fbx/scene/fbx_texture.hpp>
