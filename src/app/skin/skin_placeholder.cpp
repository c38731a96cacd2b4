// The skin module: the in-memory image loader and the colour clamps.
namespace ferrowick::app {}
