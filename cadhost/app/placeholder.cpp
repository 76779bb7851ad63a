// placeholder until the host sources land
namespace cadhost {}
