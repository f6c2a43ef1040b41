// The root of the library's classes.
//
//   class CMyThing : public CZrObject { ... };   // deletable through a CZrObject pointer
#pragma once

class CZrObject {
public:
    virtual ~CZrObject() = default;
};
