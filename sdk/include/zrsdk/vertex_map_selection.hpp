// Selected vertex maps, as map type codes and names, filtered by Include.
//
//   CZrVertexMapSelection maps;
//   std::vector<SelectedVertexMap> list;
//   maps.GetList(list);                 // appends to what the vector holds
#pragma once

#include <zrsdk/object.hpp>
#include <zrsdk/wrappers.hpp>

#include <string>
#include <vector>

struct SelectedVertexMap {
    uint32_t type = 0;
    std::string name;
};

class CZrVertexMapSelection : public CZrObject {
public:
    CZrVertexMapSelection();

    virtual bool Include(uint32_t type);
    // The name of the first accepted map; false, `out` untouched, when there is none.
    bool First(std::string &out);
    void GetList(std::vector<SelectedVertexMap> &out);

private:
    template <class Accept>
    void Walk(Accept &&accept);

    vt_IZrSelectionService **m_service;
    CZrUser_VMapPacketTranslation m_translation;
    uint32_t m_type = 0;
};
