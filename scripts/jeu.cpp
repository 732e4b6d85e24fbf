// Bibliothèque du jeu : les classes de chaque sous-système s'ajoutent dans les sous-dossiers.
namespace jeu {
int version_jeu() { return 1; }
}  // namespace jeu
