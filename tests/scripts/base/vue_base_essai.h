#pragma once
// Montage des essais de la vue de la base : un arbre avec le service Campagne (base neuve, prête) et
// l'écran de la base arrière construit dessus, avec ou sans affichage.
#include <string>

#include "base_essai.h"
#include "moteur/noyau/arbre.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/ecran_base/carte_base.h"

namespace essais_base {

class VueBaseEssai : public BaseEssai {
 protected:
  // La base neuve sous la racine (son démarrage tourne à la première image), puis l'écran.
  void monter(const std::function<void(jeu::Campagne&)>& regler = {}) {
    C = arbre.racine().creer<jeu::Campagne>();
    arbre.image(0.0);
    C->pret = true;
    C->nouvelle_base("arvel");
    if (regler) regler(*C);
    vue = arbre.racine().creer<jeu::BaseArriere>();
    arbre.image(0.0);
  }
  // Une moissonneuse posée à un endroit, dans un état.
  jeu::Moissonneuse& moiss(int id, const std::string& type, glm::dvec2 pos, const std::string& etat,
                           double charge = 0.0) {
    for (auto& m : C->moissonneuses)
      if (m.id == id) {
        m.type = type;
        m.pos = pos;
        m.etat = etat;
        m.charge = charge;
        m.chemin.clear();
        m.i = 0;
        m.msg.clear();
        return m;
      }
    jeu::Moissonneuse m;
    m.id = id;
    m.type = type;
    m.pos = pos;
    m.etat = etat;
    m.charge = charge;
    C->moissonneuses.push_back(m);
    return C->moissonneuses.back();
  }

  moteur::Arbre arbre;
  moteur::Lien<jeu::Campagne> C;
  moteur::Lien<jeu::BaseArriere> vue;
};

}  // namespace essais_base
